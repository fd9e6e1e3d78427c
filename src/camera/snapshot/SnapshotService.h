#ifndef KELOMIRA_CAMERA_SNAPSHOT_SNAPSHOT_SERVICE_H
#define KELOMIRA_CAMERA_SNAPSHOT_SNAPSHOT_SERVICE_H

#include <functional>
#include <string>
#include <string_view>

#include "account/LoginService.h"
#include "snapshot/DigestAuthenticator.h"
#include "snapshot/SnapshotSettings.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace kelomira::camera {

// The camera's picture at this moment, as a JPEG; nullopt with *error when there is none.
using PictureSource = std::function<std::optional<std::string>(std::string* error)>;

// GET /snapshot.jpg: the camera's live picture behind HTTP Digest authentication with the account's user
// name and password. Each password check counts toward the log-in's limits (LoginService), and one they
// refuse gets 423 whatever it sent. Safe to use from several server threads at once.
class SnapshotService {
public:
    // Keeps only digests of the password. login must outlive this object.
    SnapshotService(const SnapshotSettings& settings, std::string user, std::string_view password,
                    PictureSource picture, LoginService& login);

    bool Ready() const { return digest_.Ready(); }
    void Serve(const httplib::Request& request, httplib::Response& response);

private:
    void Refuse(bool stale, httplib::Response& response);

    DigestAuthenticator digest_;
    PictureSource picture_;
    LoginService& login_;
};

}  // namespace kelomira::camera

#endif
