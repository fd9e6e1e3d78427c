#ifndef KELOMIRA_CAMERA_ONVIF_FACE_FACE_XML_H
#define KELOMIRA_CAMERA_ONVIF_FACE_FACE_XML_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Small pieces the face's preset and tour operations share. A namespace of their own, so that the unity
// build does not meet the file-local helpers of the other operation files.
namespace kelomira::camera::onvif::face_xml {

inline std::string Tagged(std::string_view name, std::string_view text) {
    std::string xml;
    xml.reserve(2 * name.size() + text.size() + 5);
    xml.append("<").append(name).append(">").append(text).append("</").append(name).append(">");
    return xml;
}

// A token that names an entry by its number from 1; nullopt for anything else.
std::optional<int32_t> TokenNumber(std::string_view token);

}  // namespace kelomira::camera::onvif::face_xml

#endif
