#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kelomira::viewer {

// What a camera may send on its RTSP connection. GStreamer's RTSP source sets no bounds of its own: a
// Content-Length is allocated as it stands, headers are read as long as they come.
struct RtspGuardLimits {
    std::size_t maxLine = 8 * 1024;          // a start line or a header line
    std::size_t maxHeaderBytes = 64 * 1024;  // all the header lines of a message
    int maxHeaders = 100;
    std::size_t maxBody = 256 * 1024;  // a message's body: a description, a parameter's text
    int maxSources = 4;                // RTP sources (SSRCs) of one interleaved channel
};

// Stands between GStreamer's RTSP source and one camera as its RTSP proxy on loopback: what the source sends
// goes on as it is (so that Digest, made over the camera's own address, still holds), and what the camera
// sends is read message by message, RTP interleaved in the connection included, against the limits. A
// camera past them is cut off, which the source reports as a lost connection; Breach() says why.
class CRtspGuard {
public:
    // onBreach, if given, is told why the guard cut the camera off, on the guard's thread.
    CRtspGuard(std::string cameraHost, int cameraPort, RtspGuardLimits limits = {},
               std::function<void(const std::string&)> onBreach = {});
    ~CRtspGuard();
    CRtspGuard(const CRtspGuard&) = delete;
    CRtspGuard& operator=(const CRtspGuard&) = delete;

    // Listens on a free loopback port; false with *error saying why not.
    bool Start(std::string* error);
    int Port() const { return port_; }
    // Why the guard cut the camera off last, empty while it has not.
    std::string Breach() const;

private:
    void Run();
    void SetBreach(std::string what);

    const std::string cameraHost_;
    const int cameraPort_;
    const RtspGuardLimits limits_;
    const std::function<void(const std::string&)> onBreach_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};  // written to end the loop
    int port_ = 0;
    std::atomic<bool> ending_{false};
    mutable std::mutex mutex_;
    std::string breach_;
    std::thread thread_;
};

}  // namespace kelomira::viewer
