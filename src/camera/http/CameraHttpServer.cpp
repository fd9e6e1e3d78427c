#include "http/CameraHttpServer.h"

#include <sys/socket.h>

namespace kelomira::camera {

namespace {

// Runs each accepted socket's task on the accept thread: the task only hands the socket on.
class HandOverQueue final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override {}
};

}  // namespace

CameraHttpServer::CameraHttpServer(const ConnectionLimits& limits)
    : connections_(limits, [this](ConnectionStream& stream, bool lastRequest, bool& connectionClosed) {
          return process_request(stream, lastRequest, connectionClosed, nullptr);
      }) {
    // httplib takes ownership of the queue it is handed.
    new_task_queue = [] { return new HandOverQueue; };
}

CameraHttpServer::~CameraHttpServer() {
    connections_.Stop();
}

void CameraHttpServer::WidenListenQueue() {
    // Listening again on a listening socket only changes the length of its queue.
    ::listen(svr_sock_, SOMAXCONN);
}

bool CameraHttpServer::process_and_close_socket(socket_t sock) {
    connections_.Adopt(sock);
    return true;
}

}  // namespace kelomira::camera
