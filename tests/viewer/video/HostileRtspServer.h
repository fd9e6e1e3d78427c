/*
 * Runs a small RTSP server on a thread of its own that follows the protocol up to one chosen point
 * and misbehaves from there. The constructor binds a port and starts the thread; the thread
 * accepts one client at a time, cuts its bytes into requests and hands each to Answer, which
 * replies according to way_ or ends the connection by returning false. The flooding ways have no
 * limit of their own: they run until a send fails or the destructor sets ending_, which every loop
 * checks. The byte count and ending_ are atomic because the test's thread shares them.
 */
#pragma once

// A camera that answers RTSP in ways no camera should, on loopback, for the player's limits.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace viewer_test {

class HostileRtspServer {
public:
    enum class Way {
        EndlessHeaders,      // an answer whose headers never end
        EndlessDescription,  // a description of two gigabytes, sent for as long as it is read
        UnknownCodec,        // a video stream in a codec nobody has
        Stalls,              // no answer to SETUP
        GarbageFrames,       // RTP in the connection, of the largest length, from random sources
    };

    explicit HostileRtspServer(Way way) : way_(way) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 4);
        // The address asked for port 0, so the kernel picked a free one; only this call tells
        // which.
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, since Run accepts on the listener and Answer puts port_ into its replies.
        thread_ = std::thread([this] { Run(); });
    }
    ~HostileRtspServer() {
        // The flag goes first, so that a thread woken by the shutdown, or by a 200 ms timeout,
        // finds it set and leaves; join would otherwise wait for a loop that goes on.
        ending_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }

    int Port() const { return port_; }
    // Bytes the player took from it.
    long long Sent() const { return sent_; }

private:
    void Run() {
        while (!ending_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            Serve(client);
            ::close(client);
        }
    }

    // False means that this connection is over: the server is ending, the client is gone, or it
    // left its socket full for the send timeout. A part sent before the timeout still counts in
    // sent_, but the rest is not sent later. MSG_NOSIGNAL keeps a closed client from killing the
    // test process with SIGPIPE.
    bool Send(int client, const std::string& text) {
        if (ending_)
            return false;
        const ssize_t sent = ::send(client, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent > 0)
            sent_ += sent;
        return sent == static_cast<ssize_t>(text.size());
    }

    void Serve(int client) {
        timeval wait{0, 200000};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        std::string pending;
        char buffer[4096];
        while (!ending_) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got == 0)
                return;
            // A receive timeout lands here too, and going round again is what rechecks ending_.
            if (got < 0)
                continue;
            pending.append(buffer, static_cast<size_t>(got));
            std::size_t end = 0;
            // One read may hold half a request or several, so the remainder stays in pending for
            // the next read. A request ends at its blank line; bodies are not looked for.
            while ((end = pending.find("\r\n\r\n")) != std::string::npos) {
                const std::string request = pending.substr(0, end);
                pending.erase(0, end + 4);
                if (!Answer(client, request))
                    return;
            }
        }
    }

    bool Answer(int client, const std::string& request) {
        const std::string method = request.substr(0, request.find(' '));
        std::string cseq = "0";
        const std::size_t at = request.find("CSeq:");
        // Skips the six characters of "CSeq: ". As the last header it has no line end left after
        // it, and the huge length then makes substr take everything to the end.
        if (at != std::string::npos)
            cseq = request.substr(at + 6, request.find("\r\n", at) - at - 6);
        const std::string ok = "RTSP/1.0 200 OK\r\nCSeq: " + cseq + "\r\n";
        if (way_ == Way::EndlessHeaders) {
            Send(client, ok);
            const std::string junk = "X-Junk: " + std::string(1000, 'a') + "\r\n";
            while (Send(client, junk)) {
            }
            return false;
        }
        if (method == "OPTIONS")
            return Send(client, ok + "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n");
        if (method == "DESCRIBE") {
            if (way_ == Way::EndlessDescription) {
                Send(client, ok + "Content-Type: application/sdp\r\nContent-Length: 2000000000\r\n\r\n");
                // Each line is 9 + 1000 + 2 = 1011 bytes, and the loop does not stop at the
                // announced length.
                const std::string junk = "a=x-junk:" + std::string(1000, 'b') + "\r\n";
                while (Send(client, junk)) {
                }
                return false;
            }
            // Payload type 96 is dynamic, so the rtpmap line alone names the codec and changing
            // that name is enough.
            const std::string codec = way_ == Way::UnknownCodec ? "X-NOBODY" : "H264";
            const std::string sdp =
                "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=x\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                "m=video 0 RTP/AVP 96\r\na=rtpmap:96 " +
                codec + "/90000\r\na=control:track1\r\n";
            return Send(client, ok + "Content-Type: application/sdp\r\nContent-Base: rtsp://127.0.0.1:" +
                                    std::to_string(port_) + "/x/\r\nContent-Length: " +
                                    std::to_string(sdp.size()) + "\r\n\r\n" + sdp);
        }
        if (method == "SETUP") {
            // The connection stays open in silence, so the player has to notice by its own clock
            // and not by a close.
            if (way_ == Way::Stalls) {
                while (!ending_)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return false;
            }
            // Refusing UDP leaves the client the interleaved transport, where the frames share the
            // connection that Sent counts.
            if (request.find("TCP") == std::string::npos)
                return Send(client, "RTSP/1.0 461 Unsupported Transport\r\nCSeq: " + cseq + "\r\n\r\n");
            return Send(
                client,
                ok + "Session: 1234;timeout=60\r\nTransport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n\r\n");
        }
        if (method == "PLAY") {
            Send(client, ok + "Session: 1234\r\n\r\n");
            std::mt19937 random(7);
            std::string frame(4 + 65535, '\0');
            while (!ending_) {
                frame[0] = '$';
                frame[1] = 0;
                frame[2] = static_cast<char>(0xff);
                frame[3] = static_cast<char>(0xff);
                // After the fill only the first two payload bytes are set again. The sequence
                // number, timestamp and source stay random, so nearly every frame seems to come
                // from a new sender.
                for (std::size_t i = 4; i < frame.size(); ++i)
                    frame[i] = static_cast<char>(random());
                frame[4] = static_cast<char>(0x80);  // RTP version 2, so that it is read as RTP
                frame[5] = 96;
                if (!Send(client, frame))
                    return false;
            }
            return false;
        }
        return Send(client, ok + "Session: 1234\r\n\r\n");
    }

    const Way way_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> ending_{false};
    std::atomic<long long> sent_{0};
    std::thread thread_;
};

}  // namespace viewer_test
