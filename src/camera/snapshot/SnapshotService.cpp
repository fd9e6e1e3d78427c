#include "snapshot/SnapshotService.h"

#include <httplib.h>

namespace kelomira::camera {

namespace {

using Verdict = DigestAuthenticator::Verdict;

void SendText(httplib::Response& response, int status, const char* text) {
    response.status = status;
    response.set_content(text, "text/plain");
}

}  // namespace

SnapshotService::SnapshotService(const SnapshotSettings& settings, std::string user,
                                 std::string_view password, PictureSource picture, LoginService& login)
    : digest_(std::move(user), password, settings.algorithms, DigestAuthenticator::Limits{}),
      picture_(std::move(picture)),
      login_(login) {}

void SnapshotService::Refuse(bool stale, httplib::Response& response) {
    const std::vector<std::string> challenges = digest_.Challenges(stale, DigestAuthenticator::Clock::now());
    if (challenges.empty()) {
        SendText(response, 500, "No random numbers available\n");
        return;
    }
    for (const std::string& challenge : challenges) {
        response.set_header("WWW-Authenticate", challenge);
    }
    SendText(response, 401, "Unauthorized\n");
}

void SnapshotService::Serve(const httplib::Request& request, httplib::Response& response) {
    const DigestAuthenticator::Outcome outcome =
        digest_.Check(request.get_header_value("Authorization"), request.method, request.target,
                      DigestAuthenticator::Clock::now());
    if (outcome.verdict == Verdict::NoCredentials) {
        Refuse(false, response);
        return;
    }
    // The lockout has its word before any answer that tells how the check went, and its refusal reads alike
    // whatever the digest said: a locked name learns nothing.
    bool locked = false;
    switch (outcome.verdict) {
        case Verdict::WrongPassword:
        case Verdict::Accepted:
            locked = login_.Judge(outcome.user, request.remote_addr, outcome.verdict == Verdict::Accepted) ==
                     LoginService::Verdict::Locked;
            break;
        case Verdict::StaleNonce:
            // The right password on an old nonce: no guess, but no proof of the sender either (it may be a
            // replay), so it neither counts nor starts the count again.
            locked = login_.IsLocked(outcome.user, request.remote_addr);
            break;
        case Verdict::NoCredentials:
            break;
    }
    if (locked) {
        SendText(response, 423, "The account is locked\n");
        return;
    }
    if (outcome.verdict != Verdict::Accepted) {
        Refuse(outcome.verdict == Verdict::StaleNonce, response);
        return;
    }
    std::string error;
    std::optional<std::string> jpeg = picture_(&error);
    if (!jpeg) {
        SendText(response, 500, (error + "\n").c_str());
        return;
    }
    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    response.set_content(std::move(*jpeg), "image/jpeg");
}

}  // namespace kelomira::camera
