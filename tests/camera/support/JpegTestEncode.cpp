/*
 * Compresses a computed gradient into a JPEG in memory, with the sampling, scan order and comment
 * padding the shape asks for. CompressGradient does the libjpeg calls in their required order and
 * reports an error by returning false. EncodeTestJpeg then copies the result out and releases
 * everything, so a failure gives an empty string.
 */
#include "JpegTestEncode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace kelomira::testing {

namespace {

// base comes first so that the error callback can cast libjpeg's pointer back to the whole struct.
struct EncoderErrors {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

void OnEncoderError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<EncoderErrors*>(info->err)->escape, 1);
}

// Plain C state only across a jump; the row is allocated from libjpeg's pool.
struct TestCompression {
    jpeg_compress_struct info{};
    EncoderErrors errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool CompressGradient(TestCompression& state, const TestJpegShape& shape) {
    state.info.err = jpeg_std_error(&state.errors.base);
    state.errors.base.error_exit = OnEncoderError;
    if (setjmp(state.errors.escape) != 0) {
        return false;
    }
    jpeg_create_compress(&state.info);
    // libjpeg allocates the output with malloc and enlarges it as needed; the caller frees it.
    jpeg_mem_dest(&state.info, &state.buffer, &state.size);
    state.info.image_width = static_cast<JDIMENSION>(shape.width);
    state.info.image_height = static_cast<JDIMENSION>(shape.height);
    state.info.input_components = 3;
    state.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&state.info);
    jpeg_set_quality(&state.info, 85, TRUE);
    if (shape.fullChroma) {
        // The defaults sample luma 2x2 against chroma 1x1. With luma at 1x1 as well, all
        // components have the same resolution.
        state.info.comp_info[0].h_samp_factor = 1;
        state.info.comp_info[0].v_samp_factor = 1;
    }
    if (shape.progressive) {
        jpeg_simple_progression(&state.info);
    }
    jpeg_start_compress(&state.info, TRUE);
    // A marker's 16-bit length counts its own two bytes, which leaves 65533 for the text. 100000
    // comment bytes become one marker of 65533 and one of 34467. They must be written after
    // jpeg_start_compress and before the first row.
    std::vector<JOCTET> padding(65533, 'x');
    for (std::size_t left = shape.commentBytes; left > 0;) {
        const std::size_t bytes = std::min(left, padding.size());
        jpeg_write_marker(&state.info, JPEG_COM, padding.data(), static_cast<unsigned int>(bytes));
        left -= bytes;
    }
    JSAMPARRAY row = (*state.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&state.info), JPOOL_IMAGE,
                                                     state.info.image_width * 3, 1);
    for (JDIMENSION x = 0; x < state.info.image_width; ++x) {
        // Red grows from left to right and stays below 255: at width 100 the last pixel has 99 *
        // 255 / 100 = 252. Blue is constant.
        row[0][x * 3] = static_cast<JSAMPLE>(x * 255 / state.info.image_width);
        row[0][x * 3 + 2] = 90;
    }
    while (state.info.next_scanline < state.info.image_height) {
        const auto green = static_cast<JSAMPLE>(state.info.next_scanline * 255 / state.info.image_height);
        // Green depends on the row alone, so the row is refilled only when it changes: every
        // fourth row at height 1020. Row 0 is tested first because the pool's memory is not
        // initialised.
        if (state.info.next_scanline == 0 || green != row[0][1]) {
            for (JDIMENSION x = 0; x < state.info.image_width; ++x) {
                row[0][x * 3 + 1] = green;
            }
        }
        jpeg_write_scanlines(&state.info, row, 1);
    }
    jpeg_finish_compress(&state.info);
    return true;
}

}  // namespace

std::string EncodeTestJpeg(const TestJpegShape& shape) {
    TestCompression state;
    std::string file;
    if (CompressGradient(state, shape)) {
        file.assign(reinterpret_cast<const char*>(state.buffer), state.size);
    }
    jpeg_destroy_compress(&state.info);
    // The buffer is outside libjpeg's pools, so destroying the compressor does not free it; it may
    // still be null here.
    std::free(state.buffer);
    return file;
}

}  // namespace kelomira::testing
