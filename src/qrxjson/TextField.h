#ifndef QRXJSON_TEXT_FIELD_H
#define QRXJSON_TEXT_FIELD_H

#include <cstddef>
#include <string_view>

namespace qrxjson {

// Copies text into a fixed field of fieldSize bytes: cut to fieldSize - 1 bytes (never inside a UTF-8
// sequence), NUL-terminated, the rest of the field zeroed so no older text shows through.
void WriteText(char* field, size_t fieldSize, std::string_view text);

template <size_t N>
void WriteText(char (&field)[N], std::string_view text) {
    WriteText(field, N, text);
}

}  // namespace qrxjson

#endif
