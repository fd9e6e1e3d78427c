/*
 * Turns the verdict of a digest check into a decision on one HTTP request. Admit has digest_ check
 * the Authorization header, then asks login_ whether the named user at the remote address is
 * locked, and returns true with the response untouched when neither objects. Refusals for missing
 * or failed credentials go through Refuse, which writes fresh challenges; the lockout's 423
 * carries none.
 */
#include "snapshot/DigestGate.h"

#include <httplib.h>

namespace kelomira::camera {

DigestGate::DigestGate(std::string user, std::string_view password, std::vector<DigestAlgorithm> algorithms,
                       LoginService& login)
    : digest_(std::move(user), password, std::move(algorithms), DigestAuthenticator::Limits{}),
      login_(login) {}

void DigestGate::Refuse(bool stale, httplib::Response& response) {
    const std::vector<std::string> challenges = digest_.Challenges(stale, DigestAuthenticator::Clock::now());
    // Without a nonce there is nothing a client could answer, so this is a server error and not a
    // 401.
    if (challenges.empty()) {
        response.status = 500;
        response.set_content("No random numbers available\n", "text/plain");
        return;
    }
    // httplib adds a header line on each call, so every algorithm's challenge is sent and the
    // client can choose.
    for (const std::string& challenge : challenges) {
        response.set_header("WWW-Authenticate", challenge);
    }
    response.status = 401;
    response.set_content("Unauthorized\n", "text/plain");
}

bool DigestGate::Admit(const httplib::Request& request, httplib::Response& response) {
    using Verdict = DigestAuthenticator::Verdict;
    const DigestAuthenticator::Outcome outcome =
        digest_.Check(request.get_header_value("Authorization"), request.method, request.target,
                      DigestAuthenticator::Clock::now());
    // Returns before login_ is touched, so a client's usual first request without credentials does
    // not count as a guess.
    if (outcome.verdict == Verdict::NoCredentials) {
        Refuse(false, response);
        return false;
    }
    // As the snapshot's: the lockout speaks first and alike whatever the digest said; a right password on an
    // old nonce is no guess, and no proof of the sender either, so it does not count.
    const bool locked =
        outcome.verdict == Verdict::StaleNonce
            ? login_.IsLocked(outcome.user, request.remote_addr)
            : login_.Judge(outcome.user, request.remote_addr, outcome.verdict == Verdict::Accepted) ==
                  LoginService::Verdict::Locked;
    if (locked) {
        response.status = 423;
        response.set_content("The account is locked\n", "text/plain");
        return false;
    }
    // WrongPassword or StaleNonce is left here; stale lets a client retry with the new nonce
    // without asking its user again.
    if (outcome.verdict != Verdict::Accepted) {
        Refuse(outcome.verdict == Verdict::StaleNonce, response);
        return false;
    }
    return true;
}

}  // namespace kelomira::camera
