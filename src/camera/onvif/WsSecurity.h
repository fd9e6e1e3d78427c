#ifndef KELOMIRA_CAMERA_ONVIF_WS_SECURITY_H
#define KELOMIRA_CAMERA_ONVIF_WS_SECURITY_H

#include <chrono>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace kelomira::camera::onvif {

// WS-Security UsernameToken with PasswordDigest, as ONVIF devices take it:
//   digest = Base64(SHA-1(nonce bytes + created text + password))
// The password itself never crosses the wire, but the device must know it to check the digest.

struct UsernameToken {
    std::string user;
    std::string passwordType;  // the Password element's Type attribute
    std::string digest;        // Base64, as sent
    std::string nonce;         // Base64, as sent
    std::string created;       // xs:dateTime in UTC, as sent
};

// The token in a SOAP Header element; nullopt when there is none.
std::optional<UsernameToken> ReadUsernameToken(const pugi::xml_node& header);
// Whether token proves password; compared in constant time.
bool DigestMatches(const UsernameToken& token, std::string_view password);

// A Security header element (XML text with the wsse and wsu prefixes) with a fresh random nonce, created
// at the given time; empty when no random numbers were to be had.
std::string SecurityHeader(std::string_view user, std::string_view password,
                           std::chrono::system_clock::time_point created);

// Base64 of the SHA-1 of the three parts; exposed for tests.
std::string PasswordDigest(std::string_view nonceBytes, std::string_view created, std::string_view password);

std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

// "2024-05-01T12:00:00.123Z".
std::string FormatUtc(std::chrono::system_clock::time_point time);
// xs:dateTime in UTC ("Z" or "+00:00", fraction optional) from 1970 to 2200; nullopt for anything else.
std::optional<std::chrono::system_clock::time_point> ParseUtc(std::string_view text);

}  // namespace kelomira::camera::onvif

#endif
