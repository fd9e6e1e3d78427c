#ifndef KELOMIRA_CAMERA_PEER_CONNECTION_H
#define KELOMIRA_CAMERA_PEER_CONNECTION_H

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "AddressCounter.h"
#include "UniqueFd.h"

namespace kelomira::camera {

// One accepted connection of the device port: its socket (closed with it), the peer, the bytes read ahead of
// the HTTP parser, and where it stands. Owned by one thread at a time: the waiting room or a worker.
struct PeerConnection {
    using Clock = std::chrono::steady_clock;

    // Waiting for a request (Idle) or for the rest of its header (Header) in the waiting room, being served
    // by a worker (Serving), or reading and dropping what follows a refused body before it closes
    // (Lingering).
    enum class Phase { Idle, Header, Serving, Lingering };

    PeerConnection(int socketFd, std::string peer, int peerPortNumber, std::string local, int localPortNumber,
                   AddressCounter::Slot addressSlot);
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    // The bytes read ahead and not yet consumed.
    std::string_view Pending() const { return std::string_view(buffer_).substr(consumed_); }
    void Consume(std::size_t bytes);
    void Append(const char* data, std::size_t size);
    // Whether the bytes read ahead hold a request's whole header (up to its empty line).
    bool HasWholeHeader();

    const int fd;  // owned by socket_
    const std::string peerAddress;
    const int peerPort;
    const std::string localAddress;
    const int localPort;

    Phase phase = Phase::Header;
    // The waiting room's for Idle, Header and Lingering; the body's while Serving.
    Clock::time_point deadline{};
    int requestsServed = 0;

    // Set per request while it is served.
    std::size_t readBudget = 0;  // bytes it may still take from the socket
    bool overBudget = false;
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
