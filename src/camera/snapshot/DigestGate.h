#ifndef KELOMIRA_CAMERA_SNAPSHOT_DIGEST_GATE_H
#define KELOMIRA_CAMERA_SNAPSHOT_DIGEST_GATE_H

#include <string>
#include <string_view>
#include <vector>

#include "account/LoginService.h"
#include "snapshot/DigestAuthenticator.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace kelomira::camera {

// HTTP Digest in front of a request handler: every check of a password counts toward the log-in's limits, and
// a refusal (a fresh challenge, or the lockout's) is answered here. Safe from several server threads at once.
class DigestGate {
public:
    // Keeps only digests of the password. login must outlive the gate.
    DigestGate(std::string user, std::string_view password, std::vector<DigestAlgorithm> algorithms,
               LoginService& login);

    bool Ready() const { return digest_.Ready(); }

    // True when the request may go on; otherwise response holds the refusal.
    bool Admit(const httplib::Request& request, httplib::Response& response);

private:
    void Refuse(bool stale, httplib::Response& response);

    DigestAuthenticator digest_;
    LoginService& login_;
};

}  // namespace kelomira::camera

#endif
