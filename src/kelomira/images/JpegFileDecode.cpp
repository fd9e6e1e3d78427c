#include "images/JpegFileDecode.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace kelomira {

namespace {

// Every libjpeg error and warning ends the decode: libjpeg leaves through longjmp, so nothing between the
// setjmp and the decode's end may need a destructor.
struct BoundedDecode {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf failed{};
    const std::atomic<bool>* abandon = nullptr;
};

BoundedDecode& DecodeOf(j_common_ptr info) {
    return *static_cast<BoundedDecode*>(info->client_data);
}

[[noreturn]] void EndOnError(j_common_ptr info) {
    std::longjmp(DecodeOf(info).failed, 1);
}

void EndOnWarning(j_common_ptr info, int level) {
    if (level < 0)  // a warning: the data was cut short or corrupt
        std::longjmp(DecodeOf(info).failed, 1);
}

void EndPastTheBounds(j_common_ptr info) {
    BoundedDecode& decode = DecodeOf(info);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    const long long scanPixels = static_cast<long long>(decompress->input_scan_number) *
                                 decompress->image_width * decompress->image_height;
    if (decompress->input_scan_number > kMaxJpegScans || scanPixels > kMaxJpegScanPixels ||
        (decode.abandon != nullptr && decode.abandon->load(std::memory_order_relaxed)))
        std::longjmp(decode.failed, 1);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The decode itself. Its only objects with destructors live in result, outside the frames a longjmp leaves.
bool Decode(BoundedDecode& decode, std::FILE* file, const JpegScaleChoice& scale, DecodedJpeg& result) {
    if (setjmp(decode.failed) != 0)
        return false;
    jpeg_stdio_src(&decode.info, file);
    if (jpeg_read_header(&decode.info, TRUE) != JPEG_HEADER_OK)
        return false;
    result.fullSize =
        QSize(static_cast<int>(decode.info.image_width), static_cast<int>(decode.info.image_height));
    const int eighths = scale ? scale(result.fullSize) : 8;
    if (eighths < 1 || eighths > 8)
        return false;
    decode.info.scale_num = static_cast<unsigned>(eighths);
    decode.info.scale_denom = 8;
    decode.info.out_color_space = JCS_EXT_BGRX;  // QImage's RGB32 in memory
    jpeg_calc_output_dimensions(&decode.info);
    // Allocated outside libjpeg's pool, before it is needed, so a refusal past this point frees it normally.
    result.picture = QImage(static_cast<int>(decode.info.output_width),
                            static_cast<int>(decode.info.output_height), QImage::Format_RGB32);
    if (result.picture.isNull())
        return false;
    jpeg_start_decompress(&decode.info);
    while (decode.info.output_scanline < decode.info.output_height) {
        JSAMPROW row = result.picture.scanLine(static_cast<int>(decode.info.output_scanline));
        jpeg_read_scanlines(&decode.info, &row, 1);
    }
    jpeg_finish_decompress(&decode.info);
    return true;
}

}  // namespace

DecodedJpeg DecodeJpegFile(const std::string& path, const JpegScaleChoice& scale,
                           const std::atomic<bool>* abandon) {
    DecodedJpeg result;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return result;
    auto decode = std::make_unique<BoundedDecode>();
    decode->abandon = abandon;
    decode->info.err = jpeg_std_error(&decode->errors);
    decode->errors.error_exit = EndOnError;
    decode->errors.emit_message = EndOnWarning;
    decode->progress.progress_monitor = EndPastTheBounds;
    jpeg_create_decompress(&decode->info);
    decode->info.client_data = decode.get();
    decode->info.progress = &decode->progress;
    // Without backing store, libjpeg refuses a picture whose whole-image buffers pass this.
    decode->info.mem->max_memory_to_use = kMaxJpegWorkBytes;
    const bool decoded = Decode(*decode, file.get(), scale, result);
    jpeg_destroy_decompress(&decode->info);
    if (!decoded)
        result.picture = QImage();
    return result;
}

int CoveringEighths(QSize fullSize, QSize target) {
    int eighths = 1;
    while (eighths < 8 && (static_cast<long long>(fullSize.width()) * eighths < 8ll * target.width() ||
                           static_cast<long long>(fullSize.height()) * eighths < 8ll * target.height()))
        eighths *= 2;
    return eighths;
}

}  // namespace kelomira
