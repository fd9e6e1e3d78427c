// The client's side of HTTP Digest authentication (RFC 7616, qop "auth"), written out here so that tests can
// send exactly the header they need: a stale nonce, a replayed count, a wrong password.
#ifndef KELOMIRA_TESTS_CAMERA_DIGEST_TEST_CLIENT_H
#define KELOMIRA_TESTS_CAMERA_DIGEST_TEST_CLIENT_H

#include <optional>
#include <string>

namespace kelomira::testing {

struct DigestFields {
    std::string user = "admin";
    std::string password;
    std::string realm = "KeloMira Camera";
    std::string algorithm = "SHA-256";  // or "MD5"
    std::string method = "GET";
    std::string uri = "/snapshot.jpg";
    std::string nonce;
    std::string nc = "00000001";
    std::string cnonce = "0a4f113b";
};

// The Authorization header's value for these fields.
std::string DigestAuthorization(const DigestFields& fields);

struct DigestChallenge {
    std::string realm;
    std::string qop;
    std::string algorithm;
    std::string nonce;
    bool stale = false;
};

// A WWW-Authenticate value of the Digest scheme; nullopt for anything else.
std::optional<DigestChallenge> ParseDigestChallenge(const std::string& header);

}  // namespace kelomira::testing

#endif
