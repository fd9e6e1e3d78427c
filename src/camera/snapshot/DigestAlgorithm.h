#ifndef KELOMIRA_CAMERA_SNAPSHOT_DIGEST_ALGORITHM_H
#define KELOMIRA_CAMERA_SNAPSHOT_DIGEST_ALGORITHM_H

#include <optional>
#include <string>
#include <string_view>

namespace kelomira::camera {

// The hash functions of HTTP Digest authentication that the camera speaks (RFC 7616), without the "-sess"
// variants.
enum class DigestAlgorithm { Sha256, Md5 };

// "SHA-256" or "MD5", as the challenge names it.
std::string_view DigestAlgorithmName(DigestAlgorithm algorithm);
// The algorithm an "algorithm" parameter names (case does not matter); nullopt for any other.
std::optional<DigestAlgorithm> DigestAlgorithmNamed(std::string_view name);
// The hash of text in lower-case hex digits; nullopt when the crypto library fails.
std::optional<std::string> DigestHex(DigestAlgorithm algorithm, std::string_view text);

}  // namespace kelomira::camera

#endif
