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
#include "account/NameLockout.h"
#include "account/SourcePenalties.h"

namespace kelomira::camera {

// The camera's one account: it keeps only the salted key, hands out single-use nonces and locks a user
// name after too many failed proofs in a row. Unknown names get the same answers as the real one (a stable
// salt of their own, the same iteration count, and a lockout), so they cannot be told apart. A proof is
// looked at only with a valid nonce, and only then can it leave any state behind; an address that keeps
// failing is refused for a while (SourcePenalties), so it can neither fill the table of names nor keep a name
// locked for long.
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

    // For the other ways in with the account's password (the web server's digest log-in), which share this
    // lockout: whether user is locked, or address is serving a penalty, now; and the outcome of a password
    // check from address. A failure counts toward both; a success starts both counts again.
    bool IsLocked(const std::string& user, std::string_view address);
    void RecordPasswordCheck(const std::string& user, std::string_view address, bool passed);

private:
    // Names are kept by a keyed digest: a megabyte of user name costs what a short one does.
    using NameKey = NameLockout::Key;
    struct PendingNonce {
        NameKey user;
        Clock::time_point expiry;
        std::string source;
    };

    std::vector<unsigned char> SaltFor(const std::string& user) const;
    NameKey KeyOf(const std::string& user) const;
    // Makes room for one more nonce from source.
    void PruneNonces(Clock::time_point now, std::string_view source);

    Settings settings_;
    std::vector<unsigned char> salt_;
    morvane::proof::SecretKey storedKey_;
    morvane::proof::SecretKey saltSecret_;  // makes the salts of unknown names

    std::mutex mutex_;
    std::map<std::string, PendingNonce> nonces_;
    std::optional<NameLockout> names_;        // made by Init
    std::optional<SourcePenalties> sources_;  // made by Init
};

}  // namespace kelomira::camera

#endif
