#include "onvif/client/TlsPin.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>

namespace kelomira::camera::onvif {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Replaces OpenSSL's chain check for one connection: the leaf's fingerprint is noted first, so that a
// refusal can name it.
int VerifyCertificate(X509_STORE_CTX* store, void* context) {
    auto* check = static_cast<TlsCheck*>(context);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (leaf == nullptr) {
        return 0;
    }
    check->seen = FingerprintOf(leaf);
    if (check->pin.empty()) {
        return X509_verify_cert(store);
    }
    if (check->seen.empty() || check->seen != check->pin) {
        X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_REJECTED);
        return 0;
    }
    return 1;
}

CURLcode SetUpContext(CURL*, void* sslContext, void* context) {
    auto* ssl = static_cast<SSL_CTX*>(sslContext);
    auto* check = static_cast<TlsCheck*>(context);
    SSL_CTX_set_cert_verify_callback(ssl, VerifyCertificate, check);
    if (!check->pin.empty()) {
        // libcurl's peer check is off with a pin (the system need not trust the certificate), which would
        // also let the handshake go on past a failed check of ours.
        SSL_CTX_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    }
    return CURLE_OK;
}

}  // namespace

std::string FingerprintOf(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) {
        return {};
    }
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        if (i > 0) {
            text += ':';
        }
        text += kHexDigits[digest[i] >> 4];
        text += kHexDigits[digest[i] & 0x0F];
    }
    return text;
}

std::optional<std::string> NormalFingerprint(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c == ':') {
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c)) || digits.size() == 64) {
            return std::nullopt;
        }
        digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (digits.size() != 64) {
        return std::nullopt;
    }
    std::string pairs;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (i > 0) {
            pairs += ':';
        }
        pairs.append(digits, i, 2);
    }
    return pairs;
}

bool ApplyTlsCheck(void* curl, TlsCheck& check) {
    CURL* handle = static_cast<CURL*>(curl);
    // The callback first: without it, a pin must not turn the system's check off.
    if (curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, SetUpContext) != CURLE_OK ||
        curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &check) != CURLE_OK) {
        return false;
    }
    if (!check.pin.empty()) {
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    return true;
}

}  // namespace kelomira::camera::onvif
