// The arithmetic of the challenge-response log-in, shared by the client library and the camera.
//
// The camera stores key = PBKDF2-HMAC-SHA256(password, salt, iterations); a client proves it knows the
// password by sending HMAC-SHA256(key, nonce) for a nonce the camera handed out once.
#ifndef MORVANE_LOGIN_PROOF_H
#define MORVANE_LOGIN_PROOF_H

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::proof {

inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kNonceSize = 32;
inline constexpr std::size_t kTokenSize = 16;
// A camera asking for fewer iterations would make a captured proof cheap to attack offline; more than the
// upper bound would let it stall the client.
inline constexpr int kMinIterations = 10000;
inline constexpr int kMaxIterations = 5000000;

using Bytes = std::span<const unsigned char>;

// Key material that is wiped when it goes away.
class SecretKey {
public:
    SecretKey() = default;
    SecretKey(const SecretKey& other) = default;
    SecretKey& operator=(const SecretKey& other) = default;
    ~SecretKey();

    unsigned char* data() { return bytes_.data(); }
    Bytes bytes() const { return bytes_; }

private:
    std::array<unsigned char, kKeySize> bytes_{};
};

bool DeriveKey(std::string_view password, Bytes salt, int iterations, SecretKey& key);
std::array<unsigned char, kKeySize> Prove(const SecretKey& key, Bytes nonce);
// Keyed digest of a text; the camera uses it to give unknown users a stable salt.
std::array<unsigned char, kKeySize> KeyedDigest(const SecretKey& key, std::string_view text);

bool RandomBytes(std::span<unsigned char> out);
std::string ToHex(Bytes bytes);
// False unless text is an even number of hex digits.
bool FromHex(std::string_view text, std::vector<unsigned char>& out);
bool IsHex(std::string_view text);
bool EqualInConstantTime(Bytes a, Bytes b);
void Wipe(std::string& text);

}  // namespace morvane::proof

#endif
