/*
 * Checks log-ins by challenge and proof, and keeps count of failed guesses. Init derives the
 * account key and must finish before anything else is called, because settings and salt are then
 * read without the mutex. IssueChallenge hands out a random nonce with the user's salt and
 * remembers the nonce; Verify uses it up and compares the offered proof with its own.
 * RecordPasswordCheck feeds password checks made elsewhere into the same counters, so both ways of
 * logging in share one lock for a name.
 */
#include "LoginService.h"

#include <array>

namespace kelomira::camera {

namespace proof = morvane::proof;

namespace {
// The time between IssueChallenge and Verify; a nonce whose expiry equals now is already too old.
constexpr auto kNonceLifetime = std::chrono::seconds(30);
// Bounds on what a flood of challenges or made-up names can make the camera remember.
constexpr std::size_t kMaxPendingNonces = 1024;
constexpr std::size_t kMaxFailureStates = 4096;
}  // namespace

// Takes password by reference to wipe the caller's own string, whether or not the derivation
// worked, so the caller cannot use it afterwards.
bool LoginService::Init(Settings settings, std::string& password, std::string* error) {
    settings_ = std::move(settings);
    salt_.assign(proof::kSaltSize, 0);
    bool ok = proof::RandomBytes(salt_) &&
              proof::RandomBytes(std::span(saltSecret_.data(), proof::kKeySize)) &&
              proof::DeriveKey(password, salt_, settings_.iterations, storedKey_);
    proof::Wipe(password);
    if (!ok) {
        *error = "cannot derive the account key";
    }
    return ok;
}

// A name other than the account's gets a salt computed from the name and a random secret. It stays
// the same from one challenge to the next, as the real one does, so asking twice does not give
// away which names exist.
std::vector<unsigned char> LoginService::SaltFor(const std::string& user) const {
    if (user == settings_.user) {
        return salt_;
    }
    auto digest = proof::KeyedDigest(saltSecret_, user);
    return std::vector<unsigned char>(digest.begin(), digest.begin() + proof::kSaltSize);
}

// Called with mutex_ held, before an insertion. After the expired nonces are gone, the ones
// nearest their expiry make way until fewer than 1024 are left, so the new one brings the map to
// 1024 at most.
void LoginService::PruneNonces(Clock::time_point now) {
    std::erase_if(nonces_, [now](const auto& item) { return item.second.expiry <= now; });
    while (nonces_.size() >= kMaxPendingNonces) {
        auto oldest = nonces_.begin();
        for (auto it = nonces_.begin(); it != nonces_.end(); ++it) {
            if (it->second.expiry < oldest->second.expiry) {
                oldest = it;
            }
        }
        nonces_.erase(oldest);
    }
}

// Called with mutex_ held, and the reference is to be used only under it, since a later call may
// erase the entry. Room is made only for a new name: first go the entries that are not locked,
// along with their failure counts, and if that frees nothing, the map's first entry.
LoginService::FailureState& LoginService::StateFor(const std::string& user, Clock::time_point now) {
    if (failures_.size() >= kMaxFailureStates && failures_.find(user) == failures_.end()) {
        std::erase_if(failures_, [now](const auto& item) { return item.second.lockedUntil <= now; });
        if (failures_.size() >= kMaxFailureStates) {
            failures_.erase(failures_.begin());
        }
    }
    return failures_[user];
}

std::optional<LoginService::Challenge> LoginService::IssueChallenge(const std::string& user) {
    std::array<unsigned char, proof::kNonceSize> nonce{};
    if (!proof::RandomBytes(nonce)) {
        return std::nullopt;
    }
    Challenge challenge{proof::ToHex(nonce), proof::ToHex(SaltFor(user)), settings_.iterations};
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    PruneNonces(now);
    // The nonce is tied to the name it was issued for, and Verify rejects it for another.
    nonces_[challenge.nonceHex] = PendingNonce{user, now + kNonceLifetime};
    return challenge;
}

LoginService::Verdict LoginService::Verify(const std::string& user, std::string_view nonceHex,
                                           std::string_view proofHex) {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    FailureState& state = StateFor(user, now);
    auto nonce = nonces_.find(std::string(nonceHex));
    // Worked out before the erase, which ends the iterator's use.
    const bool nonceValid =
        nonce != nonces_.end() && nonce->second.user == user && nonce->second.expiry > now;
    if (nonce != nonces_.end()) {
        nonces_.erase(nonce);  // single use, whatever the outcome
    }
    // Comes before the proof is looked at, so even a right proof is refused while the lock lasts,
    // and its nonce is spent.
    if (state.lockedUntil > now) {
        return Verdict::Locked;
    }
    if (!nonceValid) {
        // A stale or replayed nonce is no password guess: it does not count toward the lockout.
        return Verdict::Rejected;
    }
    std::vector<unsigned char> nonceBytes;
    std::vector<unsigned char> offered;
    // The result can be ignored: this text matched a key that ToHex made. The proof comes from the
    // client, so its result counts.
    proof::FromHex(nonceHex, nonceBytes);
    const bool wellFormed = proof::FromHex(proofHex, offered);
    const auto expected = proof::Prove(storedKey_, nonceBytes);
    const bool match = wellFormed && user == settings_.user && proof::EqualInConstantTime(expected, offered);
    if (match) {
        state = FailureState{};
        return Verdict::Accepted;
    }
    // With lockoutAttempts at 5, the fifth failure sets the lock and puts the count back to 0, so
    // five more are needed after it ends.
    if (++state.failures >= settings_.lockoutAttempts) {
        state.failures = 0;
        state.lockedUntil = now + settings_.lockoutTime;
    }
    return Verdict::Rejected;
}

bool LoginService::IsLocked(const std::string& user, std::string_view) {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    // A lookup with find, as StateFor would add an entry for each name asked about.
    auto state = failures_.find(user);
    return state != failures_.end() && state->second.lockedUntil > now;
}

void LoginService::RecordPasswordCheck(const std::string& user, std::string_view, bool passed) {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    // With a limit of 5, three failures in Verify and two here lock the name.
    FailureState& state = StateFor(user, now);
    if (state.lockedUntil > now) {
        return;  // a locked name's attempts do not count
    }
    if (passed) {
        state = FailureState{};
    } else if (++state.failures >= settings_.lockoutAttempts) {
        state.failures = 0;
        state.lockedUntil = now + settings_.lockoutTime;
    }
}

}  // namespace kelomira::camera
