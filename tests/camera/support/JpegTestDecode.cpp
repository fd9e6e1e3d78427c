/*
 * Decodes a JPEG from memory into RGB rows, with libjpeg's errors turned into a plain failure. A
 * fatal error jumps out of the library back into Decompress, while a warning is only noted and
 * checked at the end. DecodeJpeg owns the state and releases it on both paths.
 */
#include "JpegTestDecode.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace kelomira::testing {

namespace {

// base must stay the first member: libjpeg keeps a pointer to it, which the callbacks cast back to
// ErrorManager.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    bool warned = false;
};

void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// Negative levels are warnings; the others are trace messages and are ignored.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0) {
        reinterpret_cast<ErrorManager*>(info->err)->warned = true;  // e.g. premature end of data
    }
}

struct Decompression {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
};

bool Decompress(Decompression& state, const std::string& file, DecodedJpeg& image) {
    state.info.err = jpeg_std_error(&state.errors.base);
    state.errors.base.error_exit = OnError;
    state.errors.base.emit_message = OnMessage;
    // Set before the first library call that can fail, since error_exit must not return to
    // libjpeg.
    if (setjmp(state.errors.escape) != 0) {
        return false;
    }
    jpeg_create_decompress(&state.info);
    jpeg_mem_src(&state.info, reinterpret_cast<const unsigned char*>(file.data()),
                 static_cast<unsigned long>(file.size()));
    jpeg_read_header(&state.info, TRUE);
    // Must follow jpeg_read_header, which sets the default colour space.
    state.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&state.info);
    image.width = static_cast<int>(state.info.output_width);
    image.height = static_cast<int>(state.info.output_height);
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    while (state.info.output_scanline < state.info.output_height) {
        JSAMPROW row =
            image.rgb.data() + static_cast<std::size_t>(state.info.output_scanline) * image.width * 3;
        jpeg_read_scanlines(&state.info, &row, 1);
    }
    jpeg_finish_decompress(&state.info);
    return !state.errors.warned;
}

}  // namespace

std::optional<DecodedJpeg> DecodeJpeg(const std::string& file) {
    if (file.empty()) {
        return std::nullopt;
    }
    DecodedJpeg image;
    Decompression state;
    const bool ok = Decompress(state, file, image);
    jpeg_destroy_decompress(&state.info);
    if (!ok) {
        return std::nullopt;
    }
    return image;
}

}  // namespace kelomira::testing
