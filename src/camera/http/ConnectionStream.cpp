/*
 * Gives the HTTP server a stream over one PeerConnection for one request. Reads take the bytes
 * read ahead first and turn to the socket only when those run out, within the connection's
 * deadline and byte limit. Writes hold back a short reply header and send it together with the
 * first piece of the body. Flush must therefore follow the last write, or a reply without a body
 * would never leave. The socket calls do not block; waiting happens in poll.
 */
#include "http/ConnectionStream.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kelomira::camera {

namespace {

using Clock = PeerConnection::Clock;

// The longest reply header held back for its body.
constexpr std::size_t kMaxHeldHeader = 8192;

// Waits for events on fd until deadline; false when it passed first.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Recomputed on each pass, so interruptions and the 60-second slices below do not stretch
        // the deadline. Once it has passed the answer is false, even if the socket is ready.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (ready > 0) {
            return true;  // readable, writable, or an error the next call reports
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

// Reads once from the socket into the connection's buffer, waiting if need be. Running out of time
// sets timedOut, while a close or an error just returns false, so the handler can tell them apart.
bool ConnectionStream::Fill() const {
    if (!WaitFor(connection_.fd, POLLIN, connection_.deadline)) {
        connection_.timedOut = true;
        return false;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t got = recv(connection_.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            connection_.Append(buffer, static_cast<std::size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // poll can report a socket on which recv then finds nothing, so this waits again for what
        // is left of the time.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(connection_.fd, POLLIN, connection_.deadline)) {
                connection_.timedOut = true;
                return false;
            }
            continue;
        }
        return false;  // the peer closed, or the connection failed
    }
}

bool ConnectionStream::is_readable() const {
    return !connection_.Pending().empty() || Fill();
}

bool ConnectionStream::is_writable() const {
    return WaitFor(connection_.fd, POLLOUT, Clock::now() + std::chrono::milliseconds(writeTimeoutMs_));
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    // Reaching the limit is allowed; asking for more is not. With 100 bytes left and 4096 pending,
    // this call returns 100 and the next one sets overLimit. A close by the peer also comes back
    // as -1, not 0.
    if (connection_.requestBytes >= connection_.readLimit) {
        connection_.overLimit = true;
        return -1;
    }
    if (connection_.Pending().empty() && !Fill()) {
        return -1;
    }
    const std::string_view pending = connection_.Pending();
    const std::size_t count =
        std::min({size, pending.size(), connection_.readLimit - connection_.requestBytes});
    std::memcpy(ptr, pending.data(), count);
    connection_.Consume(count);
    connection_.requestBytes += count;
    return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    const std::string_view piece(ptr, size);
    const bool first = firstWrite_;
    firstWrite_ = false;
    // A first piece ending in an empty line is taken for a whole header. It is reported as written
    // although nothing was sent, so a failure shows up in the next write or in Flush.
    if (first && piece.size() <= kMaxHeldHeader && piece.ends_with("\r\n\r\n")) {
        header_.assign(piece);
        return static_cast<ssize_t>(size);
    }
    if (!header_.empty()) {
        header_.append(piece);
        const bool sent = Send(header_.data(), header_.size());
        header_.clear();
        return sent ? static_cast<ssize_t>(size) : -1;
    }
    return Send(ptr, size) ? static_cast<ssize_t>(size) : -1;
}

bool ConnectionStream::Flush() {
    if (header_.empty()) {
        return true;
    }
    const bool sent = Send(header_.data(), header_.size());
    header_.clear();
    return sent;
}

// The socket is tried first; only a full send buffer waits, each time at most the write time-out.
bool ConnectionStream::Send(const char* ptr, size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t sent = send(connection_.fd, ptr + written, size - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            written += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
        // Reached when the send buffer is full. Bytes already taken stay counted: if 20000 of
        // 50000 went out, the next send starts at offset 20000. Each wait gets a fresh time-out,
        // so a slow peer that keeps reading is not cut off.
        if (!is_writable()) {
            return false;
        }
    }
    return true;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = connection_.peerAddress;
    port = connection_.peerPort;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    ip = connection_.localAddress;
    port = connection_.localPort;
}

}  // namespace kelomira::camera
