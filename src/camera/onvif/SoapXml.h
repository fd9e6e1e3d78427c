#ifndef KELOMIRA_CAMERA_ONVIF_SOAP_XML_H
#define KELOMIRA_CAMERA_ONVIF_SOAP_XML_H

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kelomira::camera::onvif {

// The namespaces of the few ONVIF messages both sides speak.
namespace ns {
inline constexpr std::string_view kSoap = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr std::string_view kWsse =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr std::string_view kWsu =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
inline constexpr std::string_view kPasswordDigest =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
inline constexpr std::string_view kBase64Binary =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";
inline constexpr std::string_view kDevice = "http://www.onvif.org/ver10/device/wsdl";
inline constexpr std::string_view kMedia = "http://www.onvif.org/ver10/media/wsdl";
inline constexpr std::string_view kPtz = "http://www.onvif.org/ver20/ptz/wsdl";
inline constexpr std::string_view kSchema = "http://www.onvif.org/ver10/schema";
inline constexpr std::string_view kError = "http://www.onvif.org/ver10/error";
// The generic spaces of PTZ positions: pan and tilt from -1 to 1, zoom from 0 to 1.
inline constexpr std::string_view kPanTiltPositionSpace =
    "http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace";
inline constexpr std::string_view kZoomPositionSpace =
    "http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace";
// The generic spaces of relative moves, continuous moves and speeds.
inline constexpr std::string_view kPanTiltTranslationSpace =
    "http://www.onvif.org/ver10/tptz/PanTiltSpaces/TranslationGenericSpace";
inline constexpr std::string_view kZoomTranslationSpace =
    "http://www.onvif.org/ver10/tptz/ZoomSpaces/TranslationGenericSpace";
inline constexpr std::string_view kPanTiltVelocitySpace =
    "http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace";
inline constexpr std::string_view kZoomVelocitySpace =
    "http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace";
inline constexpr std::string_view kPanTiltSpeedSpace =
    "http://www.onvif.org/ver10/tptz/PanTiltSpaces/GenericSpeedSpace";
inline constexpr std::string_view kZoomSpeedSpace =
    "http://www.onvif.org/ver10/tptz/ZoomSpaces/ZoomGenericSpeedSpace";
}  // namespace ns

// An element's name without its prefix.
std::string_view LocalName(const pugi::xml_node& node);
// The namespace URI of the element's prefix (or its default namespace), by the declarations in scope; empty
// when none is declared.
std::string NamespaceOf(const pugi::xml_node& node);
bool Is(const pugi::xml_node& node, std::string_view nameSpace, std::string_view local);

// The first child element with that namespace and local name; an empty node when there is none.
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view nameSpace, std::string_view local);
std::vector<pugi::xml_node> Children(const pugi::xml_node& parent, std::string_view nameSpace,
                                     std::string_view local);
// The first child element of any name; an empty node when there is none.
pugi::xml_node FirstElement(const pugi::xml_node& parent);
// The element's text with blanks trimmed.
std::string TextOf(const pugi::xml_node& node);

// A number as XML Schema writes it (a decimal, or INF/NaN, which are refused here); nullopt unless finite.
std::optional<double> ReadDouble(std::string_view text);

// Text made safe for an element's content or an attribute in double quotes.
std::string Escape(std::string_view text);
// A number as the messages write it: enough digits to come back the same.
std::string FormatNumber(double value);

// A SOAP 1.2 envelope around body, with header (may be empty) in its Header. Both are XML text; the
// envelope declares the prefixes s (SOAP), tt (schema), tds, trt, tptz, wsse, wsu and ter.
std::string Envelope(std::string_view header, std::string_view body);

}  // namespace kelomira::camera::onvif

#endif
