/*
 * Reads and builds SOAP messages on top of pugixml, which knows names only as they are written,
 * prefix included. For reading, Is resolves a node's prefix to its namespace, and Child and
 * Children search with it, so that callers can name elements whatever prefixes the sender uses.
 * For writing, Escape and FormatNumber turn values into text, and Envelope wraps finished
 * fragments and declares the prefixes they use.
 */
#include "onvif/SoapXml.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kelomira::camera::onvif {

// The view points into the node's own name, so it must not outlive the document.
std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string NamespaceOf(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const auto colon = name.find(':');
    const std::string attribute = colon == std::string_view::npos
                                      ? std::string("xmlns")
                                      : "xmlns:" + std::string(name.substr(0, colon));
    // Starts at the node itself and goes outwards, so that the nearest declaration wins, as XML
    // scoping requires. For a name such as "tt:Pan" it looks for "xmlns:tt", for "Pan" alone for
    // "xmlns".
    for (pugi::xml_node scope = node; scope; scope = scope.parent()) {
        // The root element's parent is the document node, which carries no declarations.
        if (scope.type() != pugi::node_element) {
            break;
        }
        if (pugi::xml_attribute declared = scope.attribute(attribute.c_str())) {
            return declared.value();
        }
    }
    return {};
}

bool Is(const pugi::xml_node& node, std::string_view nameSpace, std::string_view local) {
    // The name is compared first, since finding the namespace may walk all the way up to the root.
    return node.type() == pugi::node_element && LocalName(node) == local && NamespaceOf(node) == nameSpace;
}

// Searches direct children in document order and returns the first match, or an empty node. Calls
// can be nested without a check between them, because an empty node has no children.
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view nameSpace, std::string_view local) {
    for (pugi::xml_node child : parent.children()) {
        if (Is(child, nameSpace, local)) {
            return child;
        }
    }
    return {};
}

std::vector<pugi::xml_node> Children(const pugi::xml_node& parent, std::string_view nameSpace,
                                     std::string_view local) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child : parent.children()) {
        if (Is(child, nameSpace, local)) {
            found.push_back(child);
        }
    }
    return found;
}

pugi::xml_node FirstElement(const pugi::xml_node& parent) {
    for (pugi::xml_node child : parent.children()) {
        // Skips the text and comments that may stand between elements.
        if (child.type() == pugi::node_element) {
            return child;
        }
    }
    return {};
}

std::string TextOf(const pugi::xml_node& node) {
    // An empty node gives an empty text here, so the caller need not test the node first.
    std::string_view text = node.text().get();
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::optional<double> ReadDouble(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    // from_chars accepts a leading minus but no plus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must take up the whole text, so "1.5x" is refused. from_chars also reads "inf"
    // and "nan", which the last test turns away.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Quotes are escaped too, so the result fits an attribute value as well as element text. Apply it
// once per value: the ampersands of text already escaped would be escaped again.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string FormatNumber(double value) {
    char text[32];
    // The longest result has a sign, nine digits, a point and an exponent such as e-308, 16
    // characters in all, so it fits. "%.9g" drops trailing zeros: 0.5 stays "0.5", and a third
    // becomes "0.333333333".
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Both header and body are inserted as finished XML, so the values in them must already be
// escaped. The prefixes are declared on the outermost element, which lets fragments such as
// SoapFault::Xml use s and ter without declaring them.
std::string Envelope(std::string_view header, std::string_view body) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<s:Envelope xmlns:s=\"";
    xml += ns::kSoap;
    xml += "\" xmlns:tt=\"";
    xml += ns::kSchema;
    xml += "\" xmlns:tds=\"";
    xml += ns::kDevice;
    xml += "\" xmlns:trt=\"";
    xml += ns::kMedia;
    xml += "\" xmlns:tptz=\"";
    xml += ns::kPtz;
    xml += "\" xmlns:wsse=\"";
    xml += ns::kWsse;
    xml += "\" xmlns:wsu=\"";
    xml += ns::kWsu;
    xml += "\" xmlns:ter=\"";
    xml += ns::kError;
    xml += "\">";
    // Without header content the Header element is left out rather than sent empty.
    if (!header.empty()) {
        xml += "<s:Header>";
        xml += header;
        xml += "</s:Header>";
    }
    xml += "<s:Body>";
    xml += body;
    xml += "</s:Body></s:Envelope>\n";
    return xml;
}

}  // namespace kelomira::camera::onvif
