#ifndef KELOMIRA_CAMERA_ONVIF_TLS_PIN_H
#define KELOMIRA_CAMERA_ONVIF_TLS_PIN_H

#include <optional>
#include <string>
#include <string_view>

typedef struct x509_st X509;

namespace kelomira::camera::onvif {

// A certificate's SHA-256 fingerprint as people compare it: 32 upper-case hex pairs joined by colons, as
// `openssl x509 -noout -fingerprint -sha256` prints it.
std::string FingerprintOf(X509* certificate);

// text as such a fingerprint: colons are ignored and case does not matter; nullopt unless 64 hex digits
// remain.
std::optional<std::string> NormalFingerprint(std::string_view text);

// What the TLS check of one exchange needs and finds. With a pin the camera's certificate must be the pinned
// one and nothing else is checked (the pin names the certificate, so neither its issuer nor its host name
// matter); without one the system's trust and the host name decide.
struct TlsCheck {
    std::string pin;   // NormalFingerprint form, or empty
    std::string seen;  // the fingerprint of the certificate the camera showed, once it showed one
};

// Sets up libcurl's handle for check (an OpenSSL build of libcurl); false when libcurl cannot.
bool ApplyTlsCheck(void* curl, TlsCheck& check);

}  // namespace kelomira::camera::onvif

#endif
