#include "images/JpegDecodeCheck.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace kelomira {

namespace {

// Every libjpeg error and warning ends the decode: libjpeg leaves through longjmp, so nothing between the
// setjmp and the decode's end may need a destructor.
struct CheckedDecode {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf failed{};
};

CheckedDecode& DecodeOf(j_common_ptr info) {
    return *static_cast<CheckedDecode*>(info->client_data);
}

[[noreturn]] void StopOnError(j_common_ptr info) {
    std::longjmp(DecodeOf(info).failed, 1);
}

void StopOnWarning(j_common_ptr info, int level) {
    if (level < 0)  // a warning: the data was cut short or corrupt
        std::longjmp(DecodeOf(info).failed, 1);
}

void StopPastTheScans(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxJpegScans)
        std::longjmp(DecodeOf(info).failed, 1);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The decode itself, with no object that needs a destructor: libjpeg may longjmp out of any call.
bool Decode(CheckedDecode& decode, std::FILE* file, std::vector<JSAMPLE>& row) {
    if (setjmp(decode.failed) != 0)
        return false;
    jpeg_stdio_src(&decode.info, file);
    if (jpeg_read_header(&decode.info, TRUE) != JPEG_HEADER_OK)
        return false;
    decode.info.scale_num = 1;
    decode.info.scale_denom = 8;
    jpeg_start_decompress(&decode.info);
    row.resize(static_cast<size_t>(decode.info.output_width) *
               static_cast<size_t>(decode.info.output_components));
    JSAMPROW rows[1] = {row.data()};
    while (decode.info.output_scanline < decode.info.output_height)
        jpeg_read_scanlines(&decode.info, rows, 1);
    jpeg_finish_decompress(&decode.info);
    return true;
}

}  // namespace

bool DecodesCleanly(const std::string& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    auto decode = std::make_unique<CheckedDecode>();
    decode->info.err = jpeg_std_error(&decode->errors);
    decode->errors.error_exit = StopOnError;
    decode->errors.emit_message = StopOnWarning;
    decode->progress.progress_monitor = StopPastTheScans;
    jpeg_create_decompress(&decode->info);
    decode->info.client_data = decode.get();
    decode->info.progress = &decode->progress;
    std::vector<JSAMPLE> row;
    const bool clean = Decode(*decode, file.get(), row);
    jpeg_destroy_decompress(&decode->info);
    return clean;
}

}  // namespace kelomira
