/*
 * Parses the credentials of a Digest Authorization header into a map in one pass from left to
 * right. ParseDigestAuthorization checks the scheme, then a Scanner walks the rest as name=value
 * pairs split by commas. The first departure from that form gives nullopt, so a caller never gets
 * a partly read list.
 */
#include "snapshot/DigestHeader.h"

#include <strings.h>
#include <cctype>

namespace kelomira::camera {

namespace {

// Bounds what one header can make the map hold: the 33rd parameter refuses the whole header.
constexpr std::size_t kMaxParameters = 32;

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// RFC 9110 token characters.
bool IsTokenChar(char c) {
    static constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
    // The cast matters because isalnum is undefined for the negative values a plain char can have.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || kSpecials.find(c) != std::string_view::npos;
}

// A cursor over text it does not own, so that text must outlive it. at_ only moves forward, and
// each reader leaves it just past what it consumed.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return at_ >= text_.size(); }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(text_[at_])) {
            ++at_;
        }
    }
    bool Take(char c) {
        if (AtEnd() || text_[at_] != c) {
            return false;
        }
        ++at_;
        return true;
    }
    // May return an empty string without moving; the caller decides whether that is allowed.
    std::string Token() {
        const std::size_t start = at_;
        while (!AtEnd() && IsTokenChar(text_[at_])) {
            ++at_;
        }
        return std::string(text_.substr(start, at_ - start));
    }
    // A quoted string without its quotes, a backslash keeping the character after it; nullopt when the
    // closing quote is missing.
    std::optional<std::string> Quoted() {
        std::string value;
        while (!AtEnd()) {
            const char c = text_[at_++];
            if (c == '"') {
                return value;
            }
            if (c == '\\') {
                if (AtEnd()) {
                    return std::nullopt;
                }
                value.push_back(text_[at_++]);
            } else {
                value.push_back(c);
            }
        }
        return std::nullopt;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

std::optional<std::map<std::string, std::string>> ParseDigestAuthorization(std::string_view header) {
    constexpr std::string_view kScheme = "Digest";
    // The length test comes first: it keeps the comparison and the index after it inside the
    // header, which need not end in a null.
    if (header.size() <= kScheme.size() || strncasecmp(header.data(), kScheme.data(), kScheme.size()) != 0 ||
        !IsSpace(header[kScheme.size()])) {
        return std::nullopt;
    }
    Scanner scanner(header.substr(kScheme.size()));
    std::map<std::string, std::string> parameters;
    for (;;) {
        scanner.SkipSpace();
        std::string name = Lower(scanner.Token());
        scanner.SkipSpace();
        // An empty name also refuses an empty list and a trailing comma, as in "a=1,".
        if (name.empty() || !scanner.Take('=')) {
            return std::nullopt;
        }
        scanner.SkipSpace();
        // An unquoted value may be empty: "a=,b=1" gives a as "" and b as "1".
        std::optional<std::string> value = scanner.Take('"') ? scanner.Quoted() : scanner.Token();
        // Names are already in lower case, so "Realm" after "realm" fails in emplace as a
        // duplicate instead of one silently winning.
        if (!value || parameters.size() >= kMaxParameters || !parameters.emplace(name, *value).second) {
            return std::nullopt;
        }
        scanner.SkipSpace();
        if (scanner.AtEnd()) {
            return parameters;
        }
        if (!scanner.Take(',')) {
            return std::nullopt;
        }
    }
}

}  // namespace kelomira::camera
