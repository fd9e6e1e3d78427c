#pragma once

#include <string>

namespace kelomira {

// The device address as it may stand in an image file name: path separators and NUL become '_', so that no
// address can place a file outside the image directory.
std::string FileNameSafeAddress(const std::string& address);

}  // namespace kelomira
