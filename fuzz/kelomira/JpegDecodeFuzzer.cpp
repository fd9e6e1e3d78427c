// Feeds arbitrary files to the module's bounded JPEG decoder, at the scale the first byte picks, and checks
// what its callers rely on: a picture comes only with the size its header names, at that scale.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "images/JpegFileDecode.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// One file per process, rewritten for every input.
const std::string& InputPath() {
    static const std::string path = "/tmp/kelomira-jpeg-fuzz-" + std::to_string(getpid()) + ".jpg";
    return path;
}

int Scaled(int full, int eighths) {
    return static_cast<int>((static_cast<long long>(full) * eighths + 7) / 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int eighths = data[0] % 9;  // 0: refused by the choice
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    Require(file != nullptr);
    Require(std::fwrite(data + 1, 1, size - 1, file) == size - 1);
    std::fclose(file);

    QSize seen;
    const kelomira::DecodedJpeg decoded = kelomira::DecodeJpegFile(InputPath(), [&](QSize full) {
        seen = full;
        // Nothing past what a panorama may be: the fuzzer's memory limit is not the decoder's.
        return static_cast<long long>(full.width()) * full.height() > 50'000'000 ? 0 : eighths;
    });
    if (!decoded.picture.isNull()) {
        Require(eighths > 0 && decoded.fullSize == seen);
        Require(decoded.picture.width() == Scaled(seen.width(), eighths));
        Require(decoded.picture.height() == Scaled(seen.height(), eighths));
        Require(decoded.picture.format() == QImage::Format_RGB32);
    }
    return 0;
}
