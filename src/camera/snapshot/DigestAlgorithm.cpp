/*
 * Maps digest algorithms to and from their names and hashes text with OpenSSL's one-shot
 * EVP_Digest.
 */
#include "snapshot/DigestAlgorithm.h"

#include <openssl/evp.h>

#include <strings.h>

#include "LoginProof.h"

namespace kelomira::camera {

std::string_view DigestAlgorithmName(DigestAlgorithm algorithm) {
    return algorithm == DigestAlgorithm::Sha256 ? "SHA-256" : "MD5";
}

std::optional<DigestAlgorithm> DigestAlgorithmNamed(std::string_view name) {
    for (const DigestAlgorithm algorithm : {DigestAlgorithm::Sha256, DigestAlgorithm::Md5}) {
        const std::string_view known = DigestAlgorithmName(algorithm);
        // Sizes are compared first because strncasecmp looks only at the leading characters:
        // "MD5-sess" would otherwise pass for "MD5". It also keeps the read within name, which
        // need not end in a null.
        if (name.size() == known.size() && strncasecmp(name.data(), known.data(), known.size()) == 0) {
            return algorithm;
        }
    }
    return std::nullopt;
}

std::optional<std::string> DigestHex(DigestAlgorithm algorithm, std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const EVP_MD* function = algorithm == DigestAlgorithm::Sha256 ? EVP_sha256() : EVP_md5();
    if (EVP_Digest(text.data(), text.size(), digest, &size, function, nullptr) != 1) {
        return std::nullopt;
    }
    // size is set by EVP_Digest: 32 bytes give 64 digits for SHA-256, 16 give 32 for MD5.
    return morvane::proof::ToHex({digest, size});
}

}  // namespace kelomira::camera
