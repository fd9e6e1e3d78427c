/*
 * Finds one of the process's own TCP connections by walking /proc/self/fd and comparing each
 * socket's local port, peer port and numeric peer address. The match is then shut down or polled
 * for input. Nothing is kept between calls, so each call makes its own pass over the open
 * descriptors, and the descriptor it finds stays with its owner: it is not closed here.
 */
#include "http/ConnectionCloser.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

namespace kelomira::camera {

namespace {

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    // No port is negative, so a socket of another family, such as a Unix one, never matches a real
    // localPort.
    return -1;
}

std::string HostOf(const sockaddr_storage& address, socklen_t length) {
    char host[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, nullptr, 0,
                    NI_NUMERICHOST) != 0) {
        return {};
    }
    return host;
}

// Calls visit(fd, peer, peerLength) for every connected socket of this process whose local port is localPort.
template <typename Visit>
void ForEachAcceptedSocket(int localPort, Visit visit) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) {
            continue;
        }
        sockaddr_storage local{};
        socklen_t localLength = sizeof local;
        // getsockname fails for files, pipes and the like, which drops them here.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            PortOf(local) != localPort) {
            continue;
        }
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
            continue;  // the listening socket has no peer
        }
        if (visit(fd, peer, peerLength)) {
            return;
        }
    }
}

// The socket of the connection from peerAddress:peerPort, or -1.
int FindConnection(int localPort, std::string_view peerAddress, int peerPort) {
    int found = -1;
    ForEachAcceptedSocket(localPort, [&](int fd, const sockaddr_storage& peer, socklen_t peerLength) {
        // The cheap port comparison goes first, so the address is turned into text only for a
        // matching port. The comparison is textual: peerAddress must be in the numeric form that
        // getnameinfo writes.
        if (PortOf(peer) != peerPort || HostOf(peer, peerLength) != peerAddress) {
            return false;
        }
        found = fd;
        return true;
    });
    return found;
}

}  // namespace

bool ShutDownConnection(int localPort, std::string_view peerAddress, int peerPort) {
    bool found = false;
    ForEachAcceptedSocket(localPort, [&](int fd, const sockaddr_storage& peer, socklen_t peerLength) {
        if (PortOf(peer) != peerPort || HostOf(peer, peerLength) != peerAddress) {
            return false;
        }
        // shutdown ends the traffic but leaves the descriptor number taken, so its owner can still
        // close it.
        found = shutdown(fd, SHUT_RDWR) == 0;
        return true;
    });
    return found;
}

bool WaitForInput(int localPort, std::string_view peerAddress, int peerPort, int timeoutMs) {
    const int fd = FindConnection(localPort, peerAddress, peerPort);
    if (fd < 0) {
        return false;
    }
    pollfd watched{fd, POLLIN, 0};
    // A hang-up or socket error also makes poll return 1, even though only POLLIN was asked for.
    return poll(&watched, 1, timeoutMs) > 0;
}

}  // namespace kelomira::camera
