/*
 * Checks a preset name by decoding it one code point at a time, so that bad encoding and control
 * characters are found in a single pass before the length is judged.
 */
#include "panels/PresetName.h"

#include <cstdint>

namespace kelomira {
namespace {

// The code point that starts at text[at] and its length in bytes; a length of 0 for a sequence that is not
// well-formed (stray continuation, cut short, overlong, a surrogate, past U+10FFFF).
struct DecodedPoint {
    uint32_t point = 0;
    size_t length = 0;
};

// The caller keeps at below text.size(), since the lead byte is read unchecked.
DecodedPoint DecodeNamePoint(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    size_t length = 0;
    uint32_t point = 0;
    uint32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07u, least = 0x10000;
    } else {
        return {};
    }
    // Must come before the loop, which reads the continuation bytes without a bounds check.
    if (at + length > text.size())
        return {};
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u)
            return {};
        point = (point << 6) | (byte(at + i) & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below the least of
    // 0x800, ED A0 80 to the surrogate 0xD800, and F4 90 80 80 to 0x110000.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return {};
    return {point, length};
}

bool IsControlPoint(uint32_t point) {
    return point < 0x20 || point == 0x7F || (point >= 0x80 && point <= 0x9F);
}

}  // namespace

PresetNameProblem CheckPresetName(std::string_view name) {
    if (name.empty())
        return PresetNameProblem::Empty;
    // Only noted during the pass, so a malformed sequence further on is still reported first.
    bool control = false;
    for (size_t at = 0; at < name.size();) {
        const DecodedPoint decoded = DecodeNamePoint(name, at);
        if (decoded.length == 0)
            return PresetNameProblem::NotUtf8;
        control = control || IsControlPoint(decoded.point);
        at += decoded.length;
    }
    if (control)
        return PresetNameProblem::ControlCharacter;
    // Counts bytes, not characters: 32 two-byte letters make 64 and are too long.
    return name.size() > kPresetNameMaxBytes ? PresetNameProblem::TooLong : PresetNameProblem::None;
}

}  // namespace kelomira
