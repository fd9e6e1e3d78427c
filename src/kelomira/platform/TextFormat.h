#pragma once

#include <cstdarg>
#include <string>

namespace kelomira {

// printf-style formatting into a string of whatever length the result needs.
std::string FormatTextV(const char* format, va_list args);

}  // namespace kelomira
