#include "TextField.h"

#include <cstring>

namespace qrxjson {

namespace {

bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

void WriteText(char* field, size_t fieldSize, std::string_view text) {
    if (fieldSize == 0) {
        return;
    }
    size_t length = text.size();
    if (length > fieldSize - 1) {
        length = fieldSize - 1;
        // The parser only hands out valid UTF-8, so at most three continuation bytes precede a lead byte.
        for (int step = 0; step < 3 && length > 0 && IsUtf8Continuation(text[length]); ++step) {
            --length;
        }
    }
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, fieldSize - length);
}

}  // namespace qrxjson
