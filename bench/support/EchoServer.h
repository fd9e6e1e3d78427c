#pragma once

#include <atomic>
#include <thread>

// A raw TCP echo on loopback: one connection at a time, every byte sent back as it arrives, TCP_NODELAY
// on both ends. The floor under any request-reply exchange over loopback.
class EchoServer {
public:
    EchoServer();
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    int Port() const { return port_; }
    // A connected client socket (owned by the caller), or ends the program.
    int Connect() const;

private:
    void Serve();

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Sends all of data and reads as many bytes back; false when the connection fails.
bool EchoRoundTrip(int socket, const char* data, int size, char* buffer);
