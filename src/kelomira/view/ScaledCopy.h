#pragma once

#include <string>

namespace kelomira {

// Whether the image library can write JPEG.
bool HasJpegWriter();

// Decodes source, stretches it to exactly width x height and writes it as JPEG with the library's default
// settings to target, through a temporary file in target's directory that is renamed over target only once
// complete. source and target may be the same file. False, with target untouched, when source cannot be
// decoded or the copy cannot be written.
bool WriteScaledJpeg(const std::string& source, const std::string& target, int width, int height);

}  // namespace kelomira
