#ifndef KELOMIRA_CAMERA_SNAPSHOT_DIGEST_HEADER_H
#define KELOMIRA_CAMERA_SNAPSHOT_DIGEST_HEADER_H

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kelomira::camera {

// The parameters of an "Authorization: Digest ..." header (RFC 7616), names in lower case, quoted values
// unquoted. nullopt for another scheme, a malformed list, a parameter given twice or more parameters than
// any client sends.
std::optional<std::map<std::string, std::string>> ParseDigestAuthorization(std::string_view header);

}  // namespace kelomira::camera

#endif
