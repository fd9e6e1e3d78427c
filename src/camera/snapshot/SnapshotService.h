#ifndef KELOMIRA_CAMERA_SNAPSHOT_SNAPSHOT_SERVICE_H
#define KELOMIRA_CAMERA_SNAPSHOT_SNAPSHOT_SERVICE_H

#include <functional>
#include <string>
#include <string_view>

#include "DigestAuthenticator.h"
#include "LiveView.h"
#include "LoginService.h"
#include "PtzTypes.h"
#include "SnapshotSettings.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace kelomira::camera {

// Where the camera looks at this moment.
using PositionSource = std::function<PtzPosition()>;

// GET /snapshot.jpg: the camera's live picture behind HTTP Digest authentication with the account's user
// name and password. Wrong passwords count toward the log-in's lockout, and a locked name gets 423 whatever
// it sends. Safe to use from several server threads at once.
class SnapshotService {
public:
    // Keeps only digests of the password. login must outlive this object.
    SnapshotService(const SnapshotSettings& settings, LiveScene scene, std::string user,
                    std::string_view password, PositionSource positionNow, LoginService& login);

    bool Ready() const { return digest_.Ready(); }
    void Serve(const httplib::Request& request, httplib::Response& response);

private:
    void Refuse(bool stale, httplib::Response& response);

    DigestAuthenticator digest_;
    LiveView view_;
    PositionSource positionNow_;
    LoginService& login_;
};

}  // namespace kelomira::camera

#endif
