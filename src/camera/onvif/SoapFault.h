#ifndef KELOMIRA_CAMERA_ONVIF_SOAP_FAULT_H
#define KELOMIRA_CAMERA_ONVIF_SOAP_FAULT_H

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace kelomira::camera::onvif {

// A SOAP 1.2 fault as ONVIF uses it: the code (s:Sender or s:Receiver), up to two ter: subcodes and a reason.
struct SoapFault {
    std::string code;        // "Sender", "Receiver" or "VersionMismatch", without a prefix
    std::string subcode;     // "NotAuthorized", without the ter: prefix; may be empty
    std::string subsubcode;  // may be empty
    std::string reason;

    // The Fault element as XML text, for an envelope that declares the s and ter prefixes.
    std::string Xml() const;
    // "Sender/NotAuthorized: reason"
    std::string Describe() const;
};

// The fault in a SOAP Body element; nullopt when the body holds none.
std::optional<SoapFault> ReadFault(const pugi::xml_node& body);

}  // namespace kelomira::camera::onvif

#endif
