/*
 * Writes a fault as XML or as one line of text, and reads one back from a parsed body. Xml and
 * ReadFault follow the same nesting, in which the second subcode sits inside the first; Xml adds
 * the prefixes and ReadFault takes them off, so the fields hold bare names.
 */
#include "onvif/SoapFault.h"

#include "onvif/SoapXml.h"

namespace kelomira::camera::onvif {

namespace {

// "ter:NotAuthorized" -> "NotAuthorized": the prefix is the sender's choice.
std::string WithoutPrefix(const std::string& qualified) {
    const auto colon = qualified.find(':');
    return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
}

}  // namespace

// Only the reason is escaped. The code and subcodes go in as they are, so they must be plain names
// without markup characters.
std::string SoapFault::Xml() const {
    std::string xml = "<s:Fault><s:Code><s:Value>s:" + code + "</s:Value>";
    if (!subcode.empty()) {
        xml += "<s:Subcode><s:Value>ter:" + subcode + "</s:Value>";
        // Written only inside a subcode, so a subsubcode without one is left out here, while
        // Describe still shows it.
        if (!subsubcode.empty()) {
            xml += "<s:Subcode><s:Value>ter:" + subsubcode + "</s:Value></s:Subcode>";
        }
        xml += "</s:Subcode>";
    }
    xml += "</s:Code><s:Reason><s:Text xml:lang=\"en\">" + Escape(reason) + "</s:Text></s:Reason></s:Fault>";
    return xml;
}

std::string SoapFault::Describe() const {
    std::string text = code;
    for (const std::string* part : {&subcode, &subsubcode}) {
        if (!part->empty()) {
            text += "/" + *part;
        }
    }
    return reason.empty() ? text : text + ": " + reason;
}

std::optional<SoapFault> ReadFault(const pugi::xml_node& body) {
    // Found by namespace and local name, so the prefix the sender chose does not matter.
    const pugi::xml_node fault = Child(body, ns::kSoap, "Fault");
    if (!fault) {
        return std::nullopt;
    }
    SoapFault read;
    // An absent element comes back as an empty node, in which further lookups find nothing. A
    // fault without subcodes or a reason is therefore still returned, with those fields empty.
    const pugi::xml_node code = Child(fault, ns::kSoap, "Code");
    read.code = WithoutPrefix(TextOf(Child(code, ns::kSoap, "Value")));
    const pugi::xml_node subcode = Child(code, ns::kSoap, "Subcode");
    read.subcode = WithoutPrefix(TextOf(Child(subcode, ns::kSoap, "Value")));
    read.subsubcode = WithoutPrefix(TextOf(Child(Child(subcode, ns::kSoap, "Subcode"), ns::kSoap, "Value")));
    read.reason = TextOf(Child(Child(fault, ns::kSoap, "Reason"), ns::kSoap, "Text"));
    // Reasons come from the device: keep them to a line's length.
    if (read.reason.size() > 200) {
        read.reason.resize(200);
    }
    return read;
}

}  // namespace kelomira::camera::onvif
