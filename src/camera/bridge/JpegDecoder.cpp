#include "bridge/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace kelomira::camera::bridge {

namespace {

constexpr JDIMENSION kMaxSide = 8192;
// A progressive picture needs about ten; each scan of a crafted one costs a pass over the whole picture.
constexpr int kMaxScans = 100;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 64];
    const StopSignal* stop;
};

[[noreturn]] void Fail(ErrorManager* manager, const char* reason) {
    std::snprintf(manager->message, sizeof manager->message, "the picture is no readable JPEG: %s", reason);
    std::longjmp(manager->jump, 1);
}

[[noreturn]] void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    // Without a backing store, libjpeg says so when its buffers would pass max_memory_to_use.
    if (info->err->msg_code == JERR_NO_BACKING_STORE) {
        std::snprintf(manager->message, sizeof manager->message,
                      "the picture needs more than %zu MiB to decode", kJpegWorkingBytes >> 20);
        std::longjmp(manager->jump, 1);
    }
    char reason[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, reason);
    Fail(manager, reason);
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
        char reason[32];
        std::snprintf(reason, sizeof reason, "more than %d scans", kMaxScans);
        Fail(manager, reason);
    }
    if (manager->stop != nullptr && manager->stop->Raised()) {
        Fail(manager, "stopped");
    }
}

// The smallest scale in eighths at which the picture still has atLeast pixels both ways; full size at most.
void ChooseScale(jpeg_decompress_struct& info, PictureSize atLeast) {
    info.scale_denom = 8;
    for (info.scale_num = 1; info.scale_num < 8; ++info.scale_num) {
        jpeg_calc_output_dimensions(&info);
        if (static_cast<long>(info.output_width) >= atLeast.width &&
            static_cast<long>(info.output_height) >= atLeast.height) {
            return;
        }
    }
}

// Only plain C state lives across a jump: libjpeg's, and the picture, which belongs to the caller.
struct Decompression {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
};

bool Decompress(Decompression& state, std::string_view jpeg, std::optional<PictureSize> atLeast,
                std::optional<RgbImage>& image) {
    jpeg_decompress_struct& info = state.info;
    if (setjmp(state.errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = static_cast<long>(kJpegWorkingBytes);
    info.progress = &state.progress;
    // No jpeg_save_markers: comments and APPn padding are skipped over, never kept.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxSide ||
        info.image_height > kMaxSide) {
        std::snprintf(state.errors.message, sizeof state.errors.message,
                      "the picture's size is out of range");
        return false;
    }
    info.out_color_space = JCS_RGB;
    if (atLeast) {
        ChooseScale(info, *atLeast);
    }
    jpeg_start_decompress(&info);
    const JDIMENSION width = info.output_width;
    image.emplace(static_cast<int>(width), static_cast<int>(info.output_height));
    JSAMPARRAY row =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * 3, 1);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, row, 1);
        const JSAMPLE* pixel = row[0];
        for (JDIMENSION x = 0; x < width; ++x, pixel += 3) {
            image->Set(static_cast<int>(x), y, {pixel[0], pixel[1], pixel[2]});
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

std::optional<RgbImage> DecodeJpeg(std::string_view jpeg, std::optional<PictureSize> atLeast,
                                   std::string* error, const StopSignal* stop) {
    Decompression state;
    state.info.err = jpeg_std_error(&state.errors.base);
    state.errors.base.error_exit = OnError;
    state.errors.base.emit_message = FailOnWarning;
    state.errors.stop = stop;
    state.progress.progress_monitor = FailPastTheScansOrOnStop;
    std::optional<RgbImage> image;
    const bool decoded = Decompress(state, jpeg, atLeast, image);
    jpeg_destroy_decompress(&state.info);
    if (!decoded) {
        *error = state.errors.message;
        return std::nullopt;
    }
    return image;
}

}  // namespace kelomira::camera::bridge
