#ifndef KELOMIRA_CAMERA_PEER_CONNECTION_H
#define KELOMIRA_CAMERA_PEER_CONNECTION_H

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "http/AddressCounter.h"
#include "http/RequestFraming.h"
#include "http/UniqueFd.h"

namespace kelomira::camera {

// One accepted connection of the device port: its socket (closed with it), the peer, the bytes read ahead of
// the HTTP parser, and where it stands. Owned by one thread at a time: the waiting room or a worker.
struct PeerConnection {
    using Clock = std::chrono::steady_clock;

    // In the waiting room: waiting for a request (Idle), for the rest of its header (Header) or of its body
    // (Body), or reading and dropping what follows a refused request before it closes (Lingering). Serving:
    // a worker has it.
    enum class Phase { Idle, Header, Body, Serving, Lingering };

    PeerConnection(int socketFd, std::string peer, int peerPortNumber, std::string local, int localPortNumber,
                   AddressCounter::Slot addressSlot);
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    // The bytes read ahead and not yet consumed.
    std::string_view Pending() const { return std::string_view(buffer_).substr(consumed_); }
    void Consume(std::size_t bytes);
    void Append(const char* data, std::size_t size);
    // Where the header of the request at the start of Pending() ends (just past its empty line), once it is
    // all there.
    std::optional<std::size_t> HeaderEnd();

    const int fd;  // owned by socket_
    const std::string peerAddress;
    const int peerPort;
    const std::string localAddress;
    const int localPort;

    Phase phase = Phase::Header;
    // The end of the phase: of the wait in the waiting room, or of the body's arrival.
    Clock::time_point deadline{};
    RequestFraming framing;  // of the request at the start of Pending(), once its header is whole
    int requestsServed = 0;

    // Set per request while it is served.
    std::size_t requestBytes = 0;  // taken by the parser so far
    std::size_t readLimit = 0;     // the most it may take
    bool overLimit = false;
    bool timedOut = false;
    bool closeAfterReply = false;

private:
    UniqueFd socket_;
    std::string buffer_;
    std::size_t consumed_ = 0;
    std::size_t scanned_ = 0;  // of Pending(), searched for the header's end without finding it
    AddressCounter::Slot slot_;
};

}  // namespace kelomira::camera

#endif
