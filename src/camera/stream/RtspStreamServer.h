#ifndef KELOMIRA_CAMERA_STREAM_RTSP_STREAM_SERVER_H
#define KELOMIRA_CAMERA_STREAM_RTSP_STREAM_SERVER_H

#include <gst/rtsp-server/rtsp-server.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "account/LoginService.h"
#include "panorama/RgbImage.h"
#include "stream/GstHandles.h"
#include "stream/RtspDigestAuth.h"
#include "stream/StreamSettings.h"

namespace kelomira::camera {

// The camera's picture at a moment, of the stream's size, rendered at the camera's position then.
using FrameRenderer = std::function<RgbImage(std::chrono::system_clock::time_point time)>;

class FrameSource;

// The camera's live picture as H.264 over RTSP at rtsp://ADDRESS:PORT/stream, through gst-rtsp-server: one
// pipeline shared by every client (appsrc, x264enc, rtph264pay), RTP over UDP or interleaved in the RTSP
// connection, behind RTSP Digest (RtspDigestAuth). Frames are rendered on GStreamer's streaming thread as it
// asks for them, paced to the frame rate; the server runs its own main loop on a thread of its own.
class RtspStreamServer {
public:
    static constexpr std::string_view kPath = "/stream";

    // Keeps only digests of the password. render is called from GStreamer's thread until Stop returns;
    // login must outlive the server.
    RtspStreamServer(std::string listenAddress, int port, StreamSettings settings, std::string user,
                     std::string_view password, FrameRenderer render, LoginService& login);
    ~RtspStreamServer();
    RtspStreamServer(const RtspStreamServer&) = delete;
    RtspStreamServer& operator=(const RtspStreamServer&) = delete;

    // Binds the port (0: any free one) and starts the loop; false with *error saying why not.
    bool Start(std::string* error);
    int Port() const { return port_; }
    // Frames rendered since the start: none while no client watches.
    std::uint64_t FramesRendered() const;
    // rtsp://host:port/stream, host in brackets when it is an IPv6 address.
    static std::string Uri(std::string_view host, int port);
    // Closes every client, ends the loop and joins its thread; idempotent.
    void Stop();

private:
    std::string LaunchDescription() const;

    const std::string listenAddress_;
    const int requestedPort_;
    const StreamSettings settings_;
    RtspDigestAuth auth_;
    std::shared_ptr<FrameSource> frames_;
    int port_ = 0;

    GMainContextPtr context_;
    GMainLoopPtr loop_;
    GObjectPtr<GstRTSPServer> server_;
    guint sourceId_ = 0;
    std::thread thread_;
};

}  // namespace kelomira::camera

#endif
