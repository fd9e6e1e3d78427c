#include "images/JpegEncoding.h"

#include <QIODevice>

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace kelomira {
namespace {

// libjpeg's default error handler ends the process; this one jumps back into Compress instead.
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

// How libjpeg reads a row of the picture: RGB32 holds 0xffRRGGBB in each 32-bit word, whose bytes lie in
// the machine's order.
J_COLOR_SPACE RowLayout(QImage::Format format, int* components) {
    if (format == QImage::Format_Grayscale8) {
        *components = 1;
        return JCS_GRAYSCALE;
    }
    *components = 4;
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
}

int DotsPerInch(int dotsPerMeter) {
    return dotsPerMeter > 0 ? qRound(dotsPerMeter * 0.0254) : 0;
}

bool Compress(Compression& state, const QImage& picture) {
    state.info.err = jpeg_std_error(&state.errors.base);
    state.errors.base.error_exit = OnError;
    state.errors.base.output_message = OnMessage;
    if (setjmp(state.errors.escape) != 0)
        return false;
    jpeg_create_compress(&state.info);
    jpeg_mem_dest(&state.info, &state.buffer, &state.size);
    state.info.image_width = static_cast<JDIMENSION>(picture.width());
    state.info.image_height = static_cast<JDIMENSION>(picture.height());
    int components = 0;
    state.info.in_color_space = RowLayout(picture.format(), &components);
    state.info.input_components = components;
    jpeg_set_defaults(&state.info);
    jpeg_set_quality(&state.info, kDefaultJpegQuality, TRUE);
    const int xDensity = DotsPerInch(picture.dotsPerMeterX());
    const int yDensity = DotsPerInch(picture.dotsPerMeterY());
    if (xDensity > 0 && yDensity > 0 && xDensity <= 65535 && yDensity <= 65535) {
        state.info.density_unit = 1;  // dots per inch
        state.info.X_density = static_cast<UINT16>(xDensity);
        state.info.Y_density = static_cast<UINT16>(yDensity);
    }
    jpeg_start_compress(&state.info, TRUE);
    while (state.info.next_scanline < state.info.image_height) {
        // libjpeg only reads the rows; its interface just lacks const.
        JSAMPROW row =
            const_cast<JSAMPROW>(picture.constScanLine(static_cast<int>(state.info.next_scanline)));
        jpeg_write_scanlines(&state.info, &row, 1);
    }
    jpeg_finish_compress(&state.info);
    return true;
}

}  // namespace

bool EncodeJpeg(const QImage& picture, QIODevice& device) {
    if (picture.isNull())
        return false;
    const QImage rows =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_Grayscale8
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    Compression state;
    const bool encoded = Compress(state, rows);
    const bool written =
        encoded && device.write(reinterpret_cast<const char*>(state.buffer),
                                static_cast<qint64>(state.size)) == static_cast<qint64>(state.size);
    jpeg_destroy_compress(&state.info);
    std::free(state.buffer);
    return written;
}

}  // namespace kelomira
