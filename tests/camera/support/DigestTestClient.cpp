/*
 * Builds the Authorization value of a Digest log-in and takes a server's challenge apart into its
 * parameters. The two halves share no state: a caller moves the realm and nonce from a parsed
 * challenge into DigestFields itself, and nc is sent as given, not counted up here.
 */
#include "DigestTestClient.h"

#include <openssl/evp.h>

#include <cstdio>
#include <map>
#include <regex>

namespace kelomira::testing {

namespace {

// Any algorithm name but "MD5" hashes with SHA-256. The result is lower-case hex, 32 or 64 digits
// long, and goes as text into the next hash.
std::string Hash(const std::string& algorithm, const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, algorithm == "MD5" ? EVP_md5() : EVP_sha256(),
               nullptr);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

std::string DigestAuthorization(const DigestFields& f) {
    const std::string ha1 = Hash(f.algorithm, f.user + ":" + f.realm + ":" + f.password);
    const std::string ha2 = Hash(f.algorithm, f.method + ":" + f.uri);
    const std::string response =
        Hash(f.algorithm, ha1 + ":" + f.nonce + ":" + f.nc + ":" + f.cnonce + ":auth:" + ha2);
    return "Digest username=\"" + f.user + "\", realm=\"" + f.realm + "\", nonce=\"" + f.nonce +
           "\", uri=\"" + f.uri + "\", algorithm=" + f.algorithm + ", response=\"" + response +
           "\", qop=auth, nc=" + f.nc + ", cnonce=\"" + f.cnonce + "\"";
}

std::optional<DigestChallenge> ParseDigestChallenge(const std::string& header) {
    if (header.rfind("Digest ", 0) != 0) {
        return std::nullopt;
    }
    // Group 2 is a quoted value, which may hold commas; group 3 is a bare token, as in stale=true.
    static const std::regex kParameter(R"re(([A-Za-z]+)=(?:"([^"]*)"|([^,\s]*)))re");
    std::map<std::string, std::string> values;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), kParameter);
         it != std::sregex_iterator(); ++it) {
        values[(*it)[1]] = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
    }
    // operator[] gives an empty string for a parameter the header lacks.
    return DigestChallenge{values["realm"], values["qop"], values["algorithm"], values["nonce"],
                           values["stale"] == "true"};
}

}  // namespace kelomira::testing
