#pragma once

#include <cstdarg>
#include <string>

namespace kelomira {

// printf-style formatting into a string of whatever length the result needs, always in the C locale (a '.'
// before decimals), since the texts it makes are JSON and fixed diagnostics.
std::string FormatTextV(const char* format, va_list args);

}  // namespace kelomira
