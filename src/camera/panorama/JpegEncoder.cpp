#include "panorama/JpegEncoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace kelomira::camera {

namespace {

// libjpeg's default error handler ends the process; this one jumps back into EncodeJpeg instead.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void OnMessage(j_common_ptr) {}

// Plain C state only between setjmp and longjmp: nothing here has a destructor that a jump could skip.
struct Compression {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool Compress(Compression& state, const RgbImage& image, int quality) {
    state.info.err = jpeg_std_error(&state.errors.base);
    state.errors.base.error_exit = OnError;
    state.errors.base.output_message = OnMessage;
    if (setjmp(state.errors.escape) != 0) {
        return false;
    }
    jpeg_create_compress(&state.info);
    jpeg_mem_dest(&state.info, &state.buffer, &state.size);
    state.info.image_width = static_cast<JDIMENSION>(image.Width());
    state.info.image_height = static_cast<JDIMENSION>(image.Height());
    state.info.input_components = 3;
    state.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&state.info);
    jpeg_set_quality(&state.info, quality, TRUE);
    jpeg_start_compress(&state.info, TRUE);
    while (state.info.next_scanline < state.info.image_height) {
        // libjpeg only reads the rows; its interface just lacks const.
        JSAMPROW row = const_cast<JSAMPROW>(image.Row(static_cast<int>(state.info.next_scanline)));
        jpeg_write_scanlines(&state.info, &row, 1);
    }
    jpeg_finish_compress(&state.info);
    return true;
}

}  // namespace

std::optional<std::string> EncodeJpeg(const RgbImage& image, int quality) {
    if (image.Width() <= 0 || image.Height() <= 0) {
        return std::nullopt;
    }
    Compression state;
    const bool ok = Compress(state, image, quality);
    std::optional<std::string> file;
    if (ok) {
        file.emplace(reinterpret_cast<const char*>(state.buffer), state.size);
    }
    jpeg_destroy_compress(&state.info);
    std::free(state.buffer);
    return file;
}

}  // namespace kelomira::camera
