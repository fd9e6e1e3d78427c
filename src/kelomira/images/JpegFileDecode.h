#pragma once

#include <QImage>
#include <QSize>

#include <atomic>
#include <functional>
#include <string>

namespace kelomira {

// Bounds on the work of one decode of a JPEG from outside. A progressive picture needs about ten scans, and
// each scan of a crafted one costs a pass over the whole picture: past 100 scans, or once the scans read
// times the picture's pixels pass 500 million (ten scans of a 50-megapixel panorama), the decode stops.
constexpr int kMaxJpegScans = 100;
constexpr long long kMaxJpegScanPixels = 500'000'000;
// libjpeg's own working memory. Only a multi-scan picture needs much: it keeps all its coefficients, 2 bytes
// per pixel and component at full size whatever the output size, so this takes progressive pictures up to
// about 44 megapixels in 4:2:0 and 22 in 4:4:4. A baseline picture needs a row of blocks.
constexpr long long kMaxJpegWorkBytes = 128ll * 1024 * 1024;

// Given the picture's full size, the eighths of it to decode at (1 to 8, libjpeg's DCT scaling), or 0 to
// refuse the picture before any of it is decoded.
using JpegScaleChoice = std::function<int(QSize fullSize)>;

struct DecodedJpeg {
    QImage picture;  // RGB32 at the chosen scale; null when refused
    QSize fullSize;  // as the header says; empty when it was not read
};

// Decodes the JPEG file at path in one pass, reading its header once. The picture is null when the file is
// no JPEG, the scale choice refuses it, libjpeg reports it cut short or corrupt (any warning), a bound above
// is passed, or abandon is raised (checked for every row of blocks and every scan). Markers such as comments
// and application data are skipped, never kept, so padding costs only its reading.
DecodedJpeg DecodeJpegFile(const std::string& path, const JpegScaleChoice& scale,
                           const std::atomic<bool>* abandon = nullptr);

// The smallest of 1, 2, 4 and 8 eighths whose picture still covers target both ways: 8 when only the full
// size does. libjpeg-turbo decodes these steps with its fast transforms; the others take its plain C ones.
int CoveringEighths(QSize fullSize, QSize target);

}  // namespace kelomira
