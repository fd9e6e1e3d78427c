#include "platform/TextFormat.h"

#include <cstdio>
#include <vector>

namespace kelomira {

std::string FormatTextV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
#pragma GCC diagnostic pop
    return text;
}

}  // namespace kelomira
