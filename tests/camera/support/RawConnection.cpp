/*
 * Drives a blocking TCP socket with poll so that each wait keeps to a deadline. Send and
 * ReadStatus may alternate on one connection, with bytes read past a reply's head kept in
 * received_ for the next call. ClosedWithin reads the socket directly and discards what it gets,
 * so it belongs after the last reply of interest.
 */
#include "RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace kelomira::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as waiting for ever.
int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

RawConnection::RawConnection(int port, const std::string& localAddress) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) {
        return;
    }
    // The port stays 0, so the system picks a free one; binding the address makes the camera see
    // it as the peer's.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, localAddress.c_str(), &local.sin_addr);
    sockaddr_in camera{};
    camera.sin_family = AF_INET;
    camera.sin_port = htons(static_cast<uint16_t>(port));
    camera.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                 connect(fd_, reinterpret_cast<const sockaddr*>(&camera), sizeof camera) == 0;
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool RawConnection::Send(std::string_view bytes, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!bytes.empty()) {
        pollfd entry{fd_, POLLOUT, 0};
        if (poll(&entry, 1, MsLeft(deadline)) <= 0 || (entry.revents & (POLLERR | POLLHUP)) != 0) {
            return false;
        }
        // Without MSG_NOSIGNAL, sending to a closed connection would end the test process by
        // SIGPIPE. MSG_DONTWAIT takes only what fits now, so that send cannot block past the
        // deadline.
        const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }
    return true;
}

int RawConnection::ReadStatus(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Looks at the kept bytes before waiting, as one recv may have brought two replies.
        if (const std::size_t end = received_.find("\r\n\r\n"); end != std::string::npos) {
            // The status starts behind the nine characters of "HTTP/1.1 "; any other start gives
            // 0.
            const int status = received_.starts_with("HTTP/1.1 ") ? std::atoi(received_.c_str() + 9) : 0;
            // Only the head is removed, so reading another status afterwards needs a reply without
            // a body.
            received_.erase(0, end + 4);
            return status;
        }
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, MsLeft(deadline)) <= 0) {
            return 0;
        }
        char buffer[4096];
        const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return 0;
        }
        received_.append(buffer, static_cast<std::size_t>(got));
    }
}

bool RawConnection::ClosedWithin(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, MsLeft(deadline)) <= 0) {
            return false;
        }
        char buffer[65536];
        const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        // 0 is an orderly end, a negative result an error such as a reset; both count as closed.
        if (got <= 0) {
            return true;
        }
    }
}

}  // namespace kelomira::testing
