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

namespace kelomira::camera {

// The camera's one account: it keeps only the salted key, hands out single-use nonces and locks a user
// name after too many failed proofs in a row. Unknown names get the same answers as the real one (a stable
// salt of their own, the same iteration count, and a lockout), so they cannot be told apart.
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

    std::optional<Challenge> IssueChallenge(const std::string& user);
    Verdict Verify(const std::string& user, std::string_view nonceHex, std::string_view proofHex);

    // For the other ways in with the account's password (the web server's digest log-in), which share this
    // lockout: whether user is locked now, and the outcome of a password check from address. A failure
    // counts toward the lockout; a success starts the count again. The table counts per user name.
    bool IsLocked(const std::string& user, std::string_view address);
    void RecordPasswordCheck(const std::string& user, std::string_view address, bool passed);

private:
    struct PendingNonce {
        std::string user;
        Clock::time_point expiry;
    };
    struct FailureState {
        int failures = 0;
        Clock::time_point lockedUntil{};
    };

    std::vector<unsigned char> SaltFor(const std::string& user) const;
    void PruneNonces(Clock::time_point now);
    FailureState& StateFor(const std::string& user, Clock::time_point now);

    Settings settings_;
    std::vector<unsigned char> salt_;
    morvane::proof::SecretKey storedKey_;
    morvane::proof::SecretKey saltSecret_;  // makes the salts of unknown names

    std::mutex mutex_;
    std::map<std::string, PendingNonce> nonces_;
    std::map<std::string, FailureState> failures_;
};

}  // namespace kelomira::camera

#endif
