#pragma once

#include "images/JpegFileDecode.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <string>

namespace kelomira {

// The panoramas the module takes: JPEGs of 1 to 16384 pixels each way and at most 50 000 000 pixels, as
// much as the camera simulator makes. The scaled copy decodes any of them within the image library's
// allocation limit.
constexpr int kMaxPanoramaSide = 16384;
constexpr long long kMaxPanoramaPixels = 50'000'000;

// The file decoded as a panorama: a JPEG of a size above that decodes cleanly within the bounds of
// DecodeJpegFile (a picture cut short or corrupt is no panorama), at the step the scaled copy of copySize
// needs (WriteScaledJpeg below), or at the smallest step for an empty copySize. A null picture otherwise.
DecodedJpeg DecodePanorama(const std::string& path, QSize copySize,
                           const std::atomic<bool>* abandon = nullptr);

// Whether the file is a usable panorama (DecodePanorama).
bool IsUsablePanorama(const std::string& path);

// Whether the image library can write JPEG.
bool HasJpegWriter();

// Decodes source, stretches it to exactly width x height and writes it as JPEG with the settings of Qt's
// JPEG writer to target, through a temporary file in target's directory that is renamed over target only once
// complete. source and target may be the same file. The source is decoded at a reduced size where the
// target allows it or the allocation limit asks for it, so large panoramas need little memory.
// False when the copy was not written: with target untouched when source cannot be read as a picture (it
// is missing, say); when a readable source could not be copied, an earlier copy at target is removed so
// that it is not taken for this picture's, unless target is source itself.
bool WriteScaledJpeg(const std::string& source, const std::string& target, int width, int height);

// The same copy from source's picture already decoded (at any size), as DecodePanorama gives it; a null
// picture is a source that could not be copied.
bool WriteScaledJpeg(const QImage& decoded, const std::string& source, const std::string& target, int width,
                     int height);

}  // namespace kelomira
