// What stands before many real cameras' ONVIF service: HTTPS with a self-signed certificate made at start,
// HTTP Basic, or both. It passes every request on to the simulator's ONVIF face and the answers back, with
// the face's addresses in them made its own.
#ifndef KELOMIRA_TESTS_CAMERA_FRONT_H
#define KELOMIRA_TESTS_CAMERA_FRONT_H

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace kelomira::testing {

class CameraFront {
public:
    struct Options {
        bool https = false;
        bool basic = false;  // asks for HTTP Basic with user and password
        std::string user;
        std::string password;
    };

    CameraFront(int facePort, Options options);
    ~CameraFront();

    bool Running() const { return port_ > 0; }
    std::string DeviceUrl() const;
    // The certificate's SHA-256 as 64 lower-case hex digits, without colons.
    const std::string& Fingerprint() const { return fingerprint_; }

private:
    void OnPost(const httplib::Request& request, httplib::Response& response);
    std::string Scheme() const { return options_.https ? "https" : "http"; }

    const int facePort_;
    const Options options_;
    std::string fingerprint_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace kelomira::testing

#endif
