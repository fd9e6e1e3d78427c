#ifndef KELOMIRA_CAMERA_SNAPSHOT_DIGEST_AUTHENTICATOR_H
#define KELOMIRA_CAMERA_SNAPSHOT_DIGEST_AUTHENTICATOR_H

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "snapshot/DigestAlgorithm.h"

namespace kelomira::camera {

// The web server's side of HTTP Digest authentication (RFC 7616, qop "auth") for the camera's one account.
// It keeps H(user:realm:password) for each algorithm it offers, never the password, and hands out nonces
// that expire and are bounded in number; each nonce takes a rising nonce count, so a request replayed as it
// was is refused. Every call takes the current time. Safe to use from several server threads at once.
class DigestAuthenticator {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        Clock::duration nonceLifetime = std::chrono::seconds(60);
        std::size_t maxNonces = 1024;  // the oldest goes when a new one would exceed this
        // RTSP's clients (GStreamer's, live555's) answer without qop, with RFC 2069's response: taken while
        // its nonce lives, since without a nonce count a replay cannot be told from a repeat.
        bool acceptWithoutQop = false;
    };

    enum class Verdict {
        NoCredentials,  // none, another scheme, or a header this camera cannot use: no password was checked
        WrongPassword,  // the response does not match: a password guess
        StaleNonce,     // the response matches, but for a nonce that is no longer (or never was) good
        Accepted,
    };

    struct Outcome {
        Verdict verdict = Verdict::NoCredentials;
        std::string user;  // as the header named it, for the lockout
    };

    static constexpr std::string_view kRealm = "KeloMira Camera";

    DigestAuthenticator(std::string user, std::string_view password, std::vector<DigestAlgorithm> algorithms,
                        Limits limits);
    ~DigestAuthenticator();
    DigestAuthenticator(const DigestAuthenticator&) = delete;
    DigestAuthenticator& operator=(const DigestAuthenticator&) = delete;

    // False when a hash could not be made; the authenticator then accepts nobody.
    bool Ready() const { return ready_; }

    // Checks the Authorization header of a request with this method and request target (path and query as
    // they came).
    Outcome Check(std::string_view authorization, std::string_view method, std::string_view target,
                  Clock::time_point now);

    // The WWW-Authenticate values of a refusal, one per algorithm offered and in their order, around one
    // fresh nonce; empty when no random numbers were to be had.
    std::vector<std::string> Challenges(bool stale, Clock::time_point now);

private:
    struct NonceState {
        Clock::time_point expiry;
        uint32_t lastCount = 0;
    };

    // H(user:realm:password), or for another user name a random stand-in that no password matches.
    const std::string* SecretFor(const std::string& user, DigestAlgorithm algorithm) const;
    bool Offers(DigestAlgorithm algorithm) const;
    // Takes the nonce count when the nonce is good and the count higher than any before.
    bool UseNonce(const std::string& nonce, uint32_t count, Clock::time_point now);
    // Whether the nonce is one handed out that has not expired.
    bool NonceLives(const std::string& nonce, Clock::time_point now);
    // Forgets the nonces that have expired.
    void PruneNonces(Clock::time_point now);

    const std::string user_;
    const std::vector<DigestAlgorithm> algorithms_;
    const Limits limits_;
    bool ready_ = false;
    std::map<DigestAlgorithm, std::string> secrets_;
    std::map<DigestAlgorithm, std::string> strangerSecrets_;

    std::mutex mutex_;
    std::map<std::string, NonceState> nonces_;
    std::deque<std::string> issueOrder_;  // oldest first; all nonces live equally long
};

}  // namespace kelomira::camera

#endif
