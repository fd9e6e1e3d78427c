/*
 * Echoes TCP bytes from a background thread and provides the client side of the exchange. The
 * constructor listens before it starts the thread, so Connect can be called at once. Serve stays
 * with one connection until it ends, so clients must be closed before the server is destroyed, or
 * the join in the destructor keeps waiting.
 */
#include "EchoServer.h"

#include "BenchCamera.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void NoDelay(int socket) {
    int yes = 1;
    // Without this, Nagle's algorithm could hold back a small message until earlier data is
    // acknowledged, and the round trip would include that wait.
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

}  // namespace

EchoServer::EchoServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel pick a free port; getsockname below writes the chosen one back into
    // address.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        BenchSetupFailed("the echo server cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

EchoServer::~EchoServer() {
    stopping_ = true;
    // Wakes the thread from accept, which then fails and ends Serve. The descriptor is closed only
    // after the join, so its number cannot be reused while the thread still holds it.
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
}

void EchoServer::Serve() {
    char buffer[4096];
    while (!stopping_) {
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return;
        NoDelay(connection);
        for (;;) {
            // 0 means that the peer closed, a negative value an error; either way the next client
            // gets its turn.
            const ssize_t received = recv(connection, buffer, sizeof buffer, 0);
            if (received <= 0 ||
                send(connection, buffer, static_cast<size_t>(received), MSG_NOSIGNAL) != received)
                break;
        }
        close(connection);
    }
}

// The kernel completes connections from the backlog, so this can succeed while Serve is busy with
// another client; the echo then waits for that one to end.
int EchoServer::Connect() const {
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port_);
    if (client < 0 || connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        BenchSetupFailed("cannot connect to the echo server");
    NoDelay(client);
    return client;
}

// buffer must hold size bytes. TCP keeps no message borders: a reply of 5000 bytes may come as
// 4096 and then 904, so got adds up the pieces.
bool EchoRoundTrip(int socket, const char* data, int size, char* buffer) {
    if (send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL) != size)
        return false;
    for (int got = 0; got < size;) {
        const ssize_t received = recv(socket, buffer + got, static_cast<size_t>(size - got), 0);
        if (received <= 0)
            return false;
        got += static_cast<int>(received);
    }
    return true;
}
