#include "bridge/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <vector>

namespace kelomira::camera::bridge {

namespace {

constexpr JDIMENSION kMaxSide = 8192;
// A progressive picture needs about ten; each scan of a crafted one costs a pass over the whole picture.
constexpr int kMaxScans = 100;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    const StopSignal* stop;
};

[[noreturn]] void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// A warning is a picture cut short or corrupt, which libjpeg would finish in grey: no picture to compose.
void FailOnWarning(j_common_ptr info, int level) {
    if (level < 0) {
        OnError(info);
    }
}

// libjpeg reports its progress at every row and every scan: where a decode can end early.
void FailPastTheScansOrOnStop(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
        std::snprintf(manager->message, sizeof manager->message, "more than %d scans", kMaxScans);
        std::longjmp(manager->jump, 1);
    }
    if (manager->stop != nullptr && manager->stop->Raised()) {
        std::snprintf(manager->message, sizeof manager->message, "stopped");
        std::longjmp(manager->jump, 1);
    }
}

}  // namespace

std::optional<RgbImage> DecodeJpeg(std::string_view jpeg, std::string* error, const StopSignal* stop) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = FailOnWarning;
    errors.stop = stop;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = FailPastTheScansOrOnStop;
    // Only plain data lives across the jump: the picture is built after the last libjpeg call that can fail.
    std::vector<unsigned char> pixels;
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        *error = std::string("the picture is no readable JPEG: ") + errors.message;
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxSide ||
        info.image_height > kMaxSide) {
        jpeg_destroy_decompress(&info);
        *error = "the picture's size is out of range";
        return std::nullopt;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    pixels.resize(static_cast<std::size_t>(width) * height * 3);
    while (info.output_scanline < height) {
        JSAMPROW row = pixels.data() + static_cast<std::size_t>(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    RgbImage image(static_cast<int>(width), static_cast<int>(height));
    for (JDIMENSION y = 0; y < height; ++y) {
        const unsigned char* row = pixels.data() + static_cast<std::size_t>(y) * width * 3;
        for (JDIMENSION x = 0; x < width; ++x) {
            image.Set(static_cast<int>(x), static_cast<int>(y), {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]});
        }
    }
    return image;
}

}  // namespace kelomira::camera::bridge
