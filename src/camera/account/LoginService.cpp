#include "account/LoginService.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

namespace kelomira::camera {

namespace proof = morvane::proof;

namespace {
constexpr auto kNonceLifetime = std::chrono::seconds(30);
// Bounds on what a flood of challenges or made-up names can make the camera remember.
constexpr std::size_t kMaxPendingNonces = 1024;
// An address's share of them: a client that takes its time between challenge and proof keeps its nonce
// however fast another address asks for challenges.
constexpr std::size_t kPendingNoncesPerSource = 16;
constexpr std::size_t kMaxNameStates = 4096;
constexpr std::size_t kMaxSourceStates = 4096;
}  // namespace

bool LoginService::Init(Settings settings, std::string& password, std::string* error) {
    settings_ = std::move(settings);
    salt_.assign(proof::kSaltSize, 0);
    bool ok = proof::RandomBytes(salt_) &&
              proof::RandomBytes(std::span(saltSecret_.data(), proof::kKeySize)) &&
              proof::DeriveKey(password, salt_, settings_.iterations, storedKey_);
    proof::Wipe(password);
    accountKey_ = KeyOf(settings_.user);
    names_.emplace(settings_.lockoutAttempts, settings_.lockoutTime, kMaxNameStates, accountKey_);
    sources_.emplace(settings_.lockoutAttempts, settings_.lockoutTime, kMaxSourceStates);
    if (!ok) {
        *error = "cannot derive the account key";
    }
    return ok;
}

std::vector<unsigned char> LoginService::SaltFor(const std::string& user) const {
    if (user == settings_.user) {
        return salt_;
    }
    auto digest = proof::KeyedDigest(saltSecret_, user);
    return std::vector<unsigned char>(digest.begin(), digest.begin() + proof::kSaltSize);
}

LoginService::NameKey LoginService::KeyOf(const std::string& user) const {
    return proof::KeyedDigest(saltSecret_, user);
}

void LoginService::PruneNonces(Clock::time_point now, std::string_view source) {
    std::erase_if(nonces_, [now](const auto& item) { return item.second.expiry <= now; });
    std::map<std::string, std::size_t, std::less<>> held;
    for (const auto& [nonce, pending] : nonces_) {
        ++held[pending.source];
    }
    const auto dropOldestOf = [&](const std::string& from) {
        auto oldest = nonces_.end();
        for (auto it = nonces_.begin(); it != nonces_.end(); ++it) {
            if (it->second.source == from &&
                (oldest == nonces_.end() || it->second.expiry < oldest->second.expiry)) {
                oldest = it;
            }
        }
        if (oldest == nonces_.end()) {
            return false;
        }
        nonces_.erase(oldest);
        --held[from];
        return true;
    };
    // An address past its share loses its own oldest nonce; a full table, the oldest of the address that
    // holds the most.
    if (!source.empty()) {
        const std::string from(source);
        while (held[from] >= kPendingNoncesPerSource && dropOldestOf(from)) {
        }
    }
    while (nonces_.size() >= kMaxPendingNonces) {
        const auto most = std::max_element(held.begin(), held.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        const std::string from = most->first;
        if (!dropOldestOf(from)) {
            break;
        }
    }
}

std::optional<LoginService::Challenge> LoginService::IssueChallenge(const std::string& user,
                                                                    std::string_view sourceAddress) {
    std::array<unsigned char, proof::kNonceSize> nonce{};
    if (!proof::RandomBytes(nonce)) {
        return std::nullopt;
    }
    Challenge challenge{proof::ToHex(nonce), proof::ToHex(SaltFor(user)), settings_.iterations};
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    PruneNonces(now, sourceAddress);
    nonces_[challenge.nonceHex] = PendingNonce{KeyOf(user), now + kNonceLifetime, std::string(sourceAddress)};
    return challenge;
}

LoginService::Verdict LoginService::Verify(const std::string& user, std::string_view nonceHex,
                                           std::string_view proofHex) {
    return Verify(user, nonceHex, proofHex, {});
}

LoginService::Verdict LoginService::Verify(const std::string& user, std::string_view nonceHex,
                                           std::string_view proofHex, std::string_view sourceAddress) {
    const Clock::time_point now = Clock::now();
    const NameKey name = KeyOf(user);
    std::lock_guard lock(mutex_);
    auto nonce = nonces_.find(std::string(nonceHex));
    const bool nonceValid =
        nonce != nonces_.end() && nonce->second.user == name && nonce->second.expiry > now;
    if (nonce != nonces_.end()) {
        nonces_.erase(nonce);  // single use, whatever the outcome
    }
    if (!nonceValid) {
        // A stale, replayed or made-up nonce is no password guess: it is refused before anything is counted.
        return Verdict::Rejected;
    }
    const std::optional<Tier> tier = Admit(name, sourceAddress, now);
    if (!tier) {
        return Verdict::Locked;
    }
    std::vector<unsigned char> nonceBytes;
    std::vector<unsigned char> offered;
    proof::FromHex(nonceHex, nonceBytes);
    const bool wellFormed = proof::FromHex(proofHex, offered);
    const auto expected = proof::Prove(storedKey_, nonceBytes);
    const bool match = wellFormed && user == settings_.user && proof::EqualInConstantTime(expected, offered);
    return Record(*tier, name, sourceAddress, match, now);
}

LoginService::Verdict LoginService::Judge(const std::string& user, std::string_view address, bool passed) {
    const Clock::time_point now = Clock::now();
    const NameKey name = KeyOf(user);
    std::lock_guard lock(mutex_);
    const std::optional<Tier> tier = Admit(name, address, now);
    if (!tier) {
        return Verdict::Locked;
    }
    return Record(*tier, name, address, passed, now);
}

bool LoginService::IsLocked(const std::string& user, std::string_view address) {
    const Clock::time_point now = Clock::now();
    const NameKey name = KeyOf(user);
    std::lock_guard lock(mutex_);
    return !Admit(name, address, now);
}

std::optional<LoginService::Tier> LoginService::Admit(const NameKey& name, std::string_view address,
                                                      Clock::time_point now) {
    if (!names_ || !sources_) {
        return std::nullopt;  // not initialised
    }
    // An address that proved the password is checked whatever others did; its failure spends from the
    // guessers' bucket, even below empty, as it comes unbidden.
    if (name == accountKey_ && trusted_.Contains(address, now)) {
        return Tier::Guessing;
    }
    if (sources_->IsPenalized(address, now)) {
        return std::nullopt;
    }
    // Refused unchecked and uncounted: a spent budget, and a new name while the table of names is full (its
    // failure could not be counted).
    const Tier tier = sources_->HasFailures(address, now) ? Tier::Guessing : Tier::New;
    if (names_->Check(name, tier, now) != NameGuessBudget::State::Open) {
        return std::nullopt;
    }
    return tier;
}

LoginService::Verdict LoginService::Record(Tier tier, const NameKey& name, std::string_view address,
                                           bool passed, Clock::time_point now) {
    if (passed) {
        // Nothing goes back into the name's budget: else each real log-in would refill it for the guessers.
        if (name == accountKey_) {
            trusted_.Add(address, now);
        }
        sources_->Succeed(address);
        return Verdict::Accepted;
    }
    trusted_.Remove(address);
    names_->Spend(name, tier, now);
    sources_->Fail(address, now);
    return Verdict::Rejected;
}

}  // namespace kelomira::camera
