#ifndef KELOMIRA_CAMERA_LOGIN_SERVICE_H
#define KELOMIRA_CAMERA_LOGIN_SERVICE_H

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LoginProof.h"
#include "account/NameGuessBudget.h"
#include "account/SourcePenalties.h"
#include "account/TrustedAddresses.h"

namespace kelomira::camera {

// The camera's one account: it keeps only the salted key and hands out single-use nonces. A proof is looked
// at only with a valid nonce, and only then can it leave any state behind. Every way in with the account's
// password (this log-in, the live picture's digest, the ONVIF face's token) shares what follows.
//
// Guessing is bounded per user name, from all addresses together (NameGuessBudget): with `lockoutAttempts`
// n and `lockoutTime` t, n guesses at once and n per t after that from addresses that have failed before,
// and as many again from addresses that have not, so at most 4n checked in any span of t and 2n per t in
// the long run; past that, proofs for the name are refused unchecked. An address is refused outright while
// it serves its penalty for n failures in a row (SourcePenalties). Yet guessers cannot keep the real user
// out: an address that proved the password in the last day (the 16 most recent) is always checked, beyond
// the budget too, until its first failure ends its trust; and any other address that has not been guessing
// is checked unless new addresses spent the name's guesses for them within the last t.
//
// Unknown names get the same answers as the real one (a stable salt of their own, the same iteration count,
// the same budget), so they cannot be told apart. A lock time of 0 turns the limits off.
class LoginService {
public:
    using Clock = std::chrono::steady_clock;

    struct Settings {
        std::string user;
        int iterations = 100000;
        int lockoutAttempts = 5;
        Clock::duration lockoutTime = std::chrono::seconds(60);
    };

    struct Challenge {
        std::string nonceHex;
        std::string saltHex;
        int iterations = 0;
    };

    enum class Verdict { Accepted, Rejected, Locked };

    // Derives the stored key; password is wiped either way.
    bool Init(Settings settings, std::string& password, std::string* error);

    // sourceAddress: the peer's address, whose share of the pending nonces the new one takes: a flood of
    // challenges from one address pushes out only its own nonces.
    std::optional<Challenge> IssueChallenge(const std::string& user, std::string_view sourceAddress = {});
    // As the four-argument form without a peer address.
    Verdict Verify(const std::string& user, std::string_view nonceHex, std::string_view proofHex);
    // sourceAddress: the peer's address, charged with the failure; an empty one is not counted.
    Verdict Verify(const std::string& user, std::string_view nonceHex, std::string_view proofHex,
                   std::string_view sourceAddress);

    // For the other ways in with the account's password, whose outcome the caller has worked out but not yet
    // revealed: decides whether the check may count, and counts it, in one step, so that requests at the same
    // moment cannot all slip past the limit. Locked means the outcome must not be told (answer "locked" as
    // for the right password); Accepted and Rejected are passed as the check said. An empty address is
    // neither penalized nor trusted.
    Verdict Judge(const std::string& user, std::string_view address, bool passed);
    // Whether Judge would answer Locked now, without counting anything: for an answer that would tell the
    // outcome of a check that is not counted (the right password on a stale nonce).
    bool IsLocked(const std::string& user, std::string_view address);

private:
    // Names are kept by a keyed digest: a megabyte of user name costs what a short one does.
    using NameKey = NameGuessBudget::Key;
    using Tier = NameGuessBudget::Tier;
    struct PendingNonce {
        NameKey user;
        Clock::time_point expiry;
        std::string source;
    };

    std::vector<unsigned char> SaltFor(const std::string& user) const;
    NameKey KeyOf(const std::string& user) const;
    // Makes room for one more nonce from source.
    void PruneNonces(Clock::time_point now, std::string_view source);
    // With mutex_ held: the bucket a failure of this proof spends from, or nullopt when the proof must be
    // refused unchecked.
    std::optional<Tier> Admit(const NameKey& name, std::string_view address, Clock::time_point now);
    Verdict Record(Tier tier, const NameKey& name, std::string_view address, bool passed,
                   Clock::time_point now);

    Settings settings_;
    std::vector<unsigned char> salt_;
    morvane::proof::SecretKey storedKey_;
    morvane::proof::SecretKey saltSecret_;  // makes the salts of unknown names

    std::mutex mutex_;
    std::map<std::string, PendingNonce> nonces_;
    NameKey accountKey_{};
    std::optional<NameGuessBudget> names_;    // made by Init
    std::optional<SourcePenalties> sources_;  // made by Init
    TrustedAddresses trusted_;
};

}  // namespace kelomira::camera

#endif
