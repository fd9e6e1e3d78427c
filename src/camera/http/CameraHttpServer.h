#ifndef KELOMIRA_CAMERA_CAMERA_HTTP_SERVER_H
#define KELOMIRA_CAMERA_CAMERA_HTTP_SERVER_H

#include <httplib.h>

#include <string>

#include "http/ConnectionLimits.h"
#include "http/ConnectionScheduler.h"

namespace kelomira::camera {

// httplib's server with the camera's own connection handling: httplib accepts, routes and writes replies, but
// each accepted socket goes to a ConnectionScheduler instead of holding one of httplib's pool threads for as
// long as its peer pleases.
class CameraHttpServer final : public httplib::Server {
public:
    explicit CameraHttpServer(const ConnectionLimits& limits);
    ~CameraHttpServer() override;

    // Before listening.
    bool StartConnections(std::string* error) { return connections_.Start(error); }
    // After stop(), once the accept loop has ended: closes every connection and waits for its requests.
    void StopConnections() { connections_.Stop(); }
    // After binding. httplib listens with a queue of 5 connections: a burst of peers would overflow it, and a
    // connection beyond it waits a whole second for its peer to try again.
    void WidenListenQueue();

private:
    // httplib calls it, on its accept thread, for every accepted socket.
    bool process_and_close_socket(socket_t sock) override;

    ConnectionScheduler connections_;
};

}  // namespace kelomira::camera

#endif
