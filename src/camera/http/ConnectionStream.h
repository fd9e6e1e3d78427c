#ifndef KELOMIRA_CAMERA_CONNECTION_STREAM_H
#define KELOMIRA_CAMERA_CONNECTION_STREAM_H

#include <httplib.h>

#include <string>

#include "http/PeerConnection.h"

namespace kelomira::camera {

// httplib's view of a connection while a worker serves one request on it. Reads come first from the bytes the
// waiting room read ahead (as a rule the whole request), then from the socket until the body's deadline; the
// request may take at most readLimit bytes in all. Each write waits at most writeTimeoutMs for the peer.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(PeerConnection& connection, int writeTimeoutMs)
        : connection_(connection), writeTimeoutMs_(writeTimeoutMs) {}

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    using httplib::Stream::write;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return connection_.fd; }
    // Sends a header still held back; false when that failed.
    bool Flush();
    ~ConnectionStream() override { Flush(); }

private:
    // Reads what the socket has into the connection's buffer; false on time-out, end or error.
    bool Fill() const;
    bool Send(const char* ptr, size_t size);

    PeerConnection& connection_;
    int writeTimeoutMs_;
    // A reply's header waits here for the first piece of its body, so that a small reply leaves in one send.
    std::string header_;
    bool firstWrite_ = true;
};

}  // namespace kelomira::camera

#endif
