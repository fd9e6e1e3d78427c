/*
 * Makes and checks the log-in of a SOAP message: a UsernameToken whose digest covers a nonce, a
 * creation time and the password. SecurityHeader builds one for sending; ReadUsernameToken and
 * DigestMatches take one apart and prove it. Both directions meet in PasswordDigest, so they agree
 * on the order of the hashed parts. The Base64 and UTC helpers turn raw bytes and clock times into
 * the texts that these messages carry, and back.
 */
#include "onvif/WsSecurity.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

#include <cctype>
#include <charconv>
#include <ctime>

#include "onvif/SoapXml.h"

namespace kelomira::camera::onvif {

namespace {

// Reads exactly count digits from position at; value stays untouched when the text is too short or
// holds another character.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) {
        return false;
    }
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    // The result needs no check: the loop has seen only digits, and the two or four that ParseUtc
    // asks for fit an int.
    std::from_chars(text.data() + at, text.data() + at + count, value);
    return true;
}

}  // namespace

std::optional<UsernameToken> ReadUsernameToken(const pugi::xml_node& header) {
    const pugi::xml_node security = Child(header, ns::kWsse, "Security");
    const pugi::xml_node token = Child(security, ns::kWsse, "UsernameToken");
    // This one test covers both a missing Security element and a Security element without a
    // UsernameToken.
    if (!token) {
        return std::nullopt;
    }
    const pugi::xml_node password = Child(token, ns::kWsse, "Password");
    UsernameToken read;
    read.user = TextOf(Child(token, ns::kWsse, "Username"));
    read.passwordType = password.attribute("Type").value();
    read.digest = TextOf(password);
    read.nonce = TextOf(Child(token, ns::kWsse, "Nonce"));
    // Created belongs to the wsu namespace, unlike its wsse siblings; looked up under wsse it
    // would not be found.
    read.created = TextOf(Child(token, ns::kWsu, "Created"));
    return read;
}

bool DigestMatches(const UsernameToken& token, std::string_view password) {
    if (token.passwordType != ns::kPasswordDigest) {
        return false;  // a plain-text password is not taken
    }
    std::optional<std::string> nonce = Base64Decode(token.nonce);
    std::optional<std::string> sent = Base64Decode(token.digest);
    // The length check comes before the comparison, which reads SHA_DIGEST_LENGTH bytes from both
    // buffers whatever their sizes.
    if (!nonce || !sent || sent->size() != SHA_DIGEST_LENGTH) {
        return false;
    }
    // The nonce goes in decoded but the created time exactly as sent: writing the time anew, say
    // with other fraction digits, would change the hash. If hashing fails, PasswordDigest gives an
    // empty text, which Base64Decode refuses, so nothing matches.
    std::optional<std::string> expected = Base64Decode(PasswordDigest(*nonce, token.created, password));
    return expected && CRYPTO_memcmp(expected->data(), sent->data(), SHA_DIGEST_LENGTH) == 0;
}

std::string PasswordDigest(std::string_view nonceBytes, std::string_view created, std::string_view password) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    unsigned int length = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The three updates hash one run of bytes, so their order is part of the protocol. Any failing
    // step gives an empty string, and the unique_ptr frees the context on each way out.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), nonceBytes.data(), nonceBytes.size()) != 1 ||
        EVP_DigestUpdate(context.get(), created.data(), created.size()) != 1 ||
        EVP_DigestUpdate(context.get(), password.data(), password.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != sizeof digest) {
        return {};
    }
    return Base64Encode({reinterpret_cast<const char*>(digest), sizeof digest});
}

// The result is a fragment: its prefixes s, wsse and wsu are declared by Envelope, so it parses
// only inside one.
std::string SecurityHeader(std::string_view user, std::string_view password,
                           std::chrono::system_clock::time_point created) {
    unsigned char nonce[16];
    if (RAND_bytes(nonce, sizeof nonce) != 1) {
        return {};
    }
    const std::string nonceBytes(reinterpret_cast<const char*>(nonce), sizeof nonce);
    // One text serves both the digest and the Created element; formatting the time twice could let
    // them differ.
    const std::string createdText = FormatUtc(created);
    std::string xml = "<wsse:Security s:mustUnderstand=\"1\"><wsse:UsernameToken><wsse:Username>";
    xml += Escape(user);
    xml += "</wsse:Username><wsse:Password Type=\"";
    xml += ns::kPasswordDigest;
    xml += "\">";
    xml += PasswordDigest(nonceBytes, createdText, password);
    xml += "</wsse:Password><wsse:Nonce EncodingType=\"";
    xml += ns::kBase64Binary;
    xml += "\">";
    xml += Base64Encode(nonceBytes);
    xml += "</wsse:Nonce><wsu:Created>";
    xml += createdText;
    xml += "</wsu:Created></wsse:UsernameToken></wsse:Security>";
    return xml;
}

std::string Base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 16 bytes give 24 characters, 20 give
    // 28. EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    // Padded Base64 comes in whole groups of four. The upper bound limits the work on received
    // text and keeps the size within an int.
    if (text.empty() || text.size() % 4 != 0 || text.size() > 4096) {
        return std::nullopt;
    }
    std::string bytes(text.size() / 4 * 3, '\0');
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    // At most two padding characters count: "TWE=" decodes to three bytes, of which one is
    // dropped, leaving "Ma".
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && padding < 2; --i) {
        ++padding;
    }
    bytes.resize(static_cast<std::size_t>(written) - padding);
    return bytes;
}

std::string FormatUtc(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count();
    // Rounds down also before 1970, so that the fraction stays within 0 to 999: -1 ms gives second
    // -1 and fraction 999, where plain division would give second 0 and fraction -1.
    const std::time_t seconds = static_cast<std::time_t>(millis >= 0 ? millis / 1000 : (millis - 999) / 1000);
    const int fraction = static_cast<int>(millis - static_cast<long long>(seconds) * 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, fraction);
    return text;
}

std::optional<std::chrono::system_clock::time_point> ParseUtc(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The size test stands ahead of the first index, so the separators at fixed positions can be
    // read without further checks.
    if (!ReadDigits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' ||
        !ReadDigits(text, 5, 2, month) || text[7] != '-' || !ReadDigits(text, 8, 2, day) || text[10] != 'T' ||
        !ReadDigits(text, 11, 2, hour) || text[13] != ':' || !ReadDigits(text, 14, 2, minute) ||
        text[16] != ':' || !ReadDigits(text, 17, 2, second)) {
        return std::nullopt;
    }
    std::size_t at = 19;
    int millis = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        int digits = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            // Digits past the third are skipped, not rounded: ".1239" gives 123.
            if (digits < 3) {
                millis = millis * 10 + (text[at] - '0');
            }
            ++digits;
            ++at;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        // Scales a short fraction up to milliseconds: ".5" gives 5, then 50, then 500.
        for (; digits < 3; ++digits) {
            millis *= 10;
        }
    }
    const std::string_view zone = text.substr(at);
    if (zone != "Z" && zone != "+00:00") {
        return std::nullopt;
    }
    // The clock's own range holds a few centuries around 1970: outside these years a time is no real one.
    if (year < 1970 || year > 2200 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the parts as UTC, where mktime would apply the local zone. A second of 60, a
    // leap second, carries over into the next minute.
    const std::time_t seconds = timegm(&parts);
    return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(millis);
}

}  // namespace kelomira::camera::onvif
