#pragma once

#include <string>

namespace kelomira {

// Past this many scans a JPEG is refused: a progressive picture needs about ten, and each scan of a
// crafted one costs a pass over the whole picture.
constexpr int kMaxJpegScans = 100;

// Whether the file holds a JPEG that libjpeg decodes to its end without a warning (a stream cut short, or
// corrupt data libjpeg papers over with grey) and in at most kMaxJpegScans scans. It decodes at an eighth of
// the size each way, which reads the whole stream for little memory and time.
bool DecodesCleanly(const std::string& path);

}  // namespace kelomira
