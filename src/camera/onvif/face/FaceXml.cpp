/*
 * Turns a token of plain decimal digits into the entry number it names, and refuses signs, blanks
 * and zero.
 */
#include "onvif/face/FaceXml.h"

namespace kelomira::camera::onvif::face_xml {

std::optional<int32_t> TokenNumber(std::string_view token) {
    // Nine digits at most: 999999999 still fits int32_t.
    if (token.empty() || token.size() > 9 ||
        token.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int32_t number = 0;
    for (char digit : token) {
        number = number * 10 + (digit - '0');
    }
    return number >= 1 ? std::optional<int32_t>(number) : std::nullopt;
}

}  // namespace kelomira::camera::onvif::face_xml
