/*
 * Checks HTTP Digest logins for one user and issues the nonces they depend on. Challenges stores a
 * new nonce and offers it once per algorithm; Check later recomputes the response from a stored
 * secret and, if it matches, asks whether the nonce is still usable. The secrets are hashed once
 * in the constructor, so the password itself is not kept. The nonce table and its issue order are
 * shared between calls and guarded by mutex_, while the hashing runs outside the lock.
 */
#include "snapshot/DigestAuthenticator.h"

#include <strings.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <span>
#include <vector>

#include "LoginProof.h"
#include "snapshot/DigestHeader.h"

namespace kelomira::camera {

namespace proof = morvane::proof;

namespace {

constexpr std::size_t kNonceBytes = 32;
// Fields a qop "auth" response needs; "algorithm" may be left out and then means MD5.
constexpr std::array<const char*, 8> kRequired = {"username", "realm", "nonce", "uri",
                                                  "response", "qop",   "nc",    "cnonce"};
// Those of a response without qop.
constexpr std::array<const char*, 5> kRequiredWithoutQop = {"username", "realm", "nonce", "uri", "response"};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// nc is exactly eight hex digits.
std::optional<uint32_t> NonceCount(const std::string& text) {
    uint32_t count = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count, 16);
    // An end short of the text means a character that is no hex digit, as in "0000001g".
    // "0000001f" gives 31, while "1f" is refused for its length. Eight digits at most fill a
    // uint32_t, so no valid text overflows.
    if (text.size() != 8 || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return count;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

DigestAuthenticator::DigestAuthenticator(std::string user, std::string_view password,
                                         std::vector<DigestAlgorithm> algorithms, Limits limits)
    : user_(std::move(user)), algorithms_(std::move(algorithms)), limits_(limits) {
    // Appended in place, so that no temporary copy of the password is left unwiped.
    std::string credentials = user_ + ":" + std::string(kRealm) + ":";
    credentials.append(password);
    // Random bytes stand in for the password of unknown users. The secret made from them lets
    // Check do the same hashing for a wrong name as for a wrong password.
    std::array<unsigned char, proof::kKeySize> stranger{};
    ready_ = proof::RandomBytes(stranger);
    for (const DigestAlgorithm algorithm : algorithms_) {
        std::optional<std::string> secret = DigestHex(algorithm, credentials);
        std::optional<std::string> strangerSecret = DigestHex(algorithm, proof::ToHex(stranger));
        // One failed hash clears ready_ for the whole object, and Check then turns down all
        // logins, including those with an algorithm that did succeed.
        if (!secret || !strangerSecret) {
            ready_ = false;
            continue;
        }
        secrets_[algorithm] = std::move(*secret);
        strangerSecrets_[algorithm] = std::move(*strangerSecret);
    }
    proof::Wipe(credentials);
    stranger.fill(0);
}

DigestAuthenticator::~DigestAuthenticator() {
    // Both tables hold values from which responses can be computed, so each string is wiped before
    // its memory is released.
    for (auto* table : {&secrets_, &strangerSecrets_}) {
        for (auto& [algorithm, secret] : *table) {
            proof::Wipe(secret);
        }
    }
}

bool DigestAuthenticator::Offers(DigestAlgorithm algorithm) const {
    return std::find(algorithms_.begin(), algorithms_.end(), algorithm) != algorithms_.end();
}

const std::string* DigestAuthenticator::SecretFor(const std::string& user, DigestAlgorithm algorithm) const {
    // A name other than user_ gets the random secret instead of null, so its login ends as
    // WrongPassword like a mistyped password. Null means that the algorithm has no secret at all.
    const auto& table = user == user_ ? secrets_ : strangerSecrets_;
    auto found = table.find(algorithm);
    return found != table.end() ? &found->second : nullptr;
}

DigestAuthenticator::Outcome DigestAuthenticator::Check(std::string_view authorization,
                                                        std::string_view method, std::string_view target,
                                                        Clock::time_point now) {
    // The early returns below hand back this outcome with its initial verdict. The user name is
    // filled in only after the header has passed its checks.
    Outcome outcome;
    if (!ready_) {
        return outcome;
    }
    std::optional<std::map<std::string, std::string>> header = ParseDigestAuthorization(authorization);
    if (!header) {
        return outcome;
    }
    auto& fields = *header;
    // The shorter field list applies only when the limits permit it and the header has no qop at
    // all; a header that names qop must bring nc and cnonce too.
    const bool withoutQop = limits_.acceptWithoutQop && fields.count("qop") == 0;
    const std::span<const char* const> required = withoutQop
                                                      ? std::span<const char* const>(kRequiredWithoutQop)
                                                      : std::span<const char* const>(kRequired);
    for (const char* name : required) {
        if (fields.count(name) == 0) {
            return outcome;
        }
    }
    auto algorithmField = fields.find("algorithm");
    const std::optional<DigestAlgorithm> algorithm =
        algorithmField == fields.end() ? DigestAlgorithm::Md5 : DigestAlgorithmNamed(algorithmField->second);
    // Without qop there is no count: the nonce is only checked to live.
    const std::optional<uint32_t> count = withoutQop ? std::optional<uint32_t>(0) : NonceCount(fields["nc"]);
    auto userhash = fields.find("userhash");
    // A response made for another realm, resource or kind of digest proves nothing here, right or wrong.
    if (!algorithm || !Offers(*algorithm) || !count || fields["realm"] != kRealm || fields["uri"] != target ||
        (!withoutQop && !EqualsIgnoringCase(fields["qop"], "auth")) ||
        (userhash != fields.end() && !EqualsIgnoringCase(userhash->second, "false"))) {
        return outcome;
    }
    outcome.user = fields["username"];
    const std::string* secret = SecretFor(outcome.user, *algorithm);
    const std::optional<std::string> resource =
        DigestHex(*algorithm, std::string(method) + ":" + fields["uri"]);
    if (secret == nullptr || !resource) {
        return outcome;
    }
    // Reserved first: a growing string would leave copies of the secret behind in freed memory.
    std::string material;
    // The 5 counts the colons between six parts. operator[] adds empty strings for fields that are
    // absent, which leaves the pointers taken below valid, since a std::map does not move its
    // elements.
    material.reserve(secret->size() + fields["nonce"].size() + fields["nc"].size() + fields["cnonce"].size() +
                     fields["qop"].size() + resource->size() + 5);
    std::vector<const std::string*> parts = {secret, &fields["nonce"], &*resource};
    if (!withoutQop) {
        // The order is fixed by the Digest scheme. nc and qop go in as the client sent them, not
        // as parsed, because the client hashed its own spelling.
        parts = {secret, &fields["nonce"], &fields["nc"], &fields["cnonce"], &fields["qop"], &*resource};
    }
    for (const std::string* part : parts) {
        // The secret comes first and is never empty, so each later part gets its colon even when
        // the one before it, such as cnonce, is empty.
        if (!material.empty()) {
            material += ':';
        }
        material += *part;
    }
    const std::optional<std::string> expected = DigestHex(*algorithm, material);
    proof::Wipe(material);
    if (!expected) {
        return outcome;
    }
    // DigestHex yields lower-case digits, so a response sent in upper case has to be lowered
    // before the comparison.
    const std::string offered = Lower(fields["response"]);
    const bool match = offered.size() == expected->size() &&
                       proof::EqualInConstantTime(
                           {reinterpret_cast<const unsigned char*>(expected->data()), expected->size()},
                           {reinterpret_cast<const unsigned char*>(offered.data()), offered.size()});
    if (!match) {
        outcome.verdict = Verdict::WrongPassword;
        return outcome;
    }
    // The nonce is looked at only after the response matches. A wrong response therefore cannot
    // use up a count, and StaleNonce tells the caller that the password was right and a new nonce
    // is enough.
    const bool fresh = withoutQop ? NonceLives(fields["nonce"], now) : UseNonce(fields["nonce"], *count, now);
    outcome.verdict = fresh ? Verdict::Accepted : Verdict::StaleNonce;
    return outcome;
}

bool DigestAuthenticator::NonceLives(const std::string& nonce, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    PruneNonces(now);
    auto found = nonces_.find(nonce);
    // lastCount stays untouched, so without qop one nonce serves repeated requests until it
    // expires.
    return found != nonces_.end() && found->second.expiry > now;
}

bool DigestAuthenticator::UseNonce(const std::string& nonce, uint32_t count, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    PruneNonces(now);
    auto found = nonces_.find(nonce);
    // Counts must rise but may skip: after 1, a 3 is accepted and a late 2 is refused. As
    // lastCount starts at 0, the first count must be at least 1. Test and update share one lock,
    // so two requests with the same count cannot both succeed.
    if (found == nonces_.end() || found->second.expiry <= now || count <= found->second.lastCount) {
        return false;
    }
    found->second.lastCount = count;
    return true;
}

// The caller must hold mutex_. All nonces get the same lifetime, so the front of issueOrder_
// expires first and the walk can stop at the first live one, as long as now does not run
// backwards.
void DigestAuthenticator::PruneNonces(Clock::time_point now) {
    while (!issueOrder_.empty()) {
        auto oldest = nonces_.find(issueOrder_.front());
        if (oldest != nonces_.end() && oldest->second.expiry > now) {
            return;
        }
        if (oldest != nonces_.end()) {
            nonces_.erase(oldest);
        }
        issueOrder_.pop_front();
    }
}

std::vector<std::string> DigestAuthenticator::Challenges(bool stale, Clock::time_point now) {
    std::array<unsigned char, kNonceBytes> bytes{};
    // Without random bytes no nonce is stored and the list comes back empty, which callers must
    // expect.
    if (!proof::RandomBytes(bytes)) {
        return {};
    }
    const std::string nonce = proof::ToHex(bytes);
    {
        std::lock_guard lock(mutex_);
        PruneNonces(now);
        // Makes room before adding, so a full table loses its oldest nonce even if that one is
        // still live; a client still using it then gets StaleNonce. With maxNonces at 0 the newest
        // nonce is kept all the same.
        while (nonces_.size() >= limits_.maxNonces && !issueOrder_.empty()) {
            nonces_.erase(issueOrder_.front());
            issueOrder_.pop_front();
        }
        nonces_[nonce] = NonceState{now + limits_.nonceLifetime, 0};
        issueOrder_.push_back(nonce);
    }
    std::vector<std::string> challenges;
    // One challenge per algorithm, in the order given to the constructor, all with the same nonce.
    // Its count is therefore shared, whichever algorithm the client picks.
    for (const DigestAlgorithm algorithm : algorithms_) {
        std::string challenge = "Digest realm=\"" + std::string(kRealm) +
                                "\", qop=\"auth\", algorithm=" + std::string(DigestAlgorithmName(algorithm)) +
                                ", nonce=\"" + nonce + "\"";
        // Tells the client to retry with the new nonce and the credentials it has, without asking
        // its user again.
        if (stale) {
            challenge += ", stale=true";
        }
        challenges.push_back(std::move(challenge));
    }
    return challenges;
}

}  // namespace kelomira::camera
