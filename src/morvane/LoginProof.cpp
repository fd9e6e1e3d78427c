/*
 * Wraps the OpenSSL calls of the log-in and converts between bytes and hex. DeriveKey stretches a
 * password into a SecretKey, Prove runs that key over a nonce, and ToHex and FromHex carry the
 * bytes through JSON text. The functions keep no state of their own.
 */
#include "LoginProof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace morvane::proof {

SecretKey::~SecretKey() {
    // A compiler may drop a plain memset on an object that is about to die; OPENSSL_cleanse is
    // made to survive that.
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

bool DeriveKey(std::string_view password, Bytes salt, int iterations, SecretKey& key) {
    if (iterations < 1) {
        return false;
    }
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), kKeySize,
                             key.data()) == 1;
}

// HMAC-SHA256 yields 32 bytes, which is kKeySize, so mac is exactly filled and length is not
// needed afterwards.
static std::array<unsigned char, kKeySize> Hmac(Bytes key, Bytes message) {
    std::array<unsigned char, kKeySize> mac{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), mac.data(),
         &length);
    return mac;
}

std::array<unsigned char, kKeySize> Prove(const SecretKey& key, Bytes nonce) {
    return Hmac(key.bytes(), nonce);
}

std::array<unsigned char, kKeySize> KeyedDigest(const SecretKey& key, std::string_view text) {
    return Hmac(key.bytes(), Bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

bool RandomBytes(std::span<unsigned char> out) {
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

std::string ToHex(Bytes bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // High half first: 0xa5 becomes "a5".
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0f]);
    }
    return text;
}

static int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Empty text passes, so a caller that needs bytes must check the size as well, as LogIn does for
// the salt.
bool IsHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return false;
    }
    for (char c : text) {
        if (HexValue(c) < 0) {
            return false;
        }
    }
    return true;
}

bool FromHex(std::string_view text, std::vector<unsigned char>& out) {
    out.clear();
    if (!IsHex(text)) {
        return false;
    }
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // IsHex has already passed the whole text, so neither value is -1 and i + 1 is in range.
        // "3F" gives 3 << 4 | 15, which is 63.
        out.push_back(static_cast<unsigned char>(HexValue(text[i]) << 4 | HexValue(text[i + 1])));
    }
    return true;
}

bool EqualInConstantTime(Bytes a, Bytes b) {
    // Only the contents are compared in constant time; a difference in size returns at once.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void Wipe(std::string& text) {
    // Overwriting comes before clear(), which by itself only resets the length and can leave the
    // characters in memory.
    if (!text.empty()) {
        OPENSSL_cleanse(text.data(), text.size());
    }
    text.clear();
}

}  // namespace morvane::proof
