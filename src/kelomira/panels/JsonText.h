#pragma once

#include <string>
#include <string_view>

namespace kelomira {

// text as the inside of a JSON string: quotes and backslashes escaped, control bytes below 0x20 as escapes;
// every other byte (UTF-8 included) kept as it is.
std::string JsonEscaped(std::string_view text);

}  // namespace kelomira
