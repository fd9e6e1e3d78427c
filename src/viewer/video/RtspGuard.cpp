/*
 * Relays TCP connections between a loopback listener and one camera, parsing only what the camera
 * sends. Start() opens the listener and then the thread, whose Run() serves all relays from one
 * poll loop. Each chunk from the camera goes through its relay's CameraStreamCheck before it is
 * queued for the source, so a chunk that breaks a limit is not passed on. The breach text is
 * shared with other threads under the mutex. The destructor wakes and joins the thread before it
 * closes the descriptors the loop uses.
 */
#include "video/RtspGuard.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace kelomira::viewer {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Leaves fd at -1, so closing it again does nothing and a number the system has since reused is
// not closed by mistake.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Connects without blocking; -1 when no address of the camera's name could be tried.
int ConnectTo(const std::string& host, int port) {
    // The address family stays unspecified, so the name may resolve to IPv4 or IPv6; the first
    // address found is the one tried.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return -1;
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (fd < 0)
        return -1;
    // EINPROGRESS is the usual answer of a non-blocking connect. Run() learns the outcome later,
    // when the socket turns writable.
    if (!SetNonBlocking(fd) ||
        (::connect(fd, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    // The casts matter: tolower() is undefined for negative values, which a plain char holds for
    // bytes above 127 where char is signed.
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Reads what the camera sends, message by message, and says where it passes the limits.
class CameraStreamCheck {
public:
    explicit CameraStreamCheck(const RtspGuardLimits& limits) : limits_(limits) {}

    // Checks the next bytes; false with *why once the camera has passed a limit.
    bool Take(const char* data, std::size_t size, std::string* why) {
        // The state lives in members, not here, because a chunk may end in the middle of a line, a
        // frame or a body; the next call goes on from that byte.
        for (std::size_t at = 0; at < size;) {
            switch (state_) {
                // Looks at the first byte without consuming it, so the state chosen here reads it
                // again: '$' becomes frameHeader_[0], any other byte the first of a line.
                case State::Start:
                    if (data[at] == '$') {
                        state_ = State::FrameHeader;
                        frameHeader_.clear();
                    } else {
                        state_ = State::Lines;
                        line_.clear();
                        headerBytes_ = 0;
                        headers_ = 0;
                        contentLength_ = 0;
                    }
                    break;
                case State::FrameHeader:
                    frameHeader_.push_back(data[at++]);
                    // The four bytes are '$', the channel and the length, high byte first: 0x05
                    // 0x78 gives 5 * 256 + 120 = 1400 bytes to follow. A frame of length 0 ends
                    // here.
                    if (frameHeader_.size() == 4) {
                        // The length is 16 bits: a frame is never more than 64 KiB.
                        remaining_ = (static_cast<unsigned char>(frameHeader_[2]) << 8) |
                                     static_cast<unsigned char>(frameHeader_[3]);
                        framePrefix_.clear();
                        state_ = remaining_ > 0 ? State::FramePrefix : State::Start;
                    }
                    break;
                case State::FramePrefix:
                    framePrefix_.push_back(data[at++]);
                    --remaining_;
                    // Collects just the fixed RTP header, or the whole frame when that is shorter.
                    // Of 1400 bytes, 12 are kept for CheckSource() and the other 1388 are skipped.
                    if (framePrefix_.size() == kRtpHeader || remaining_ == 0) {
                        if (!CheckSource(why))
                            return false;
                        state_ = remaining_ > 0 ? State::Skip : State::Start;
                    }
                    break;
                case State::Skip: {
                    // Passes over content without storing it. With 1388 bytes to go and 1000 left
                    // in the chunk, 1000 are taken now and 388 from the next chunk.
                    const std::size_t step = std::min<std::size_t>(remaining_, size - at);
                    at += step;
                    remaining_ -= step;
                    if (remaining_ == 0)
                        state_ = State::Start;
                    break;
                }
                case State::Lines: {
                    const char c = data[at++];
                    // Counts line ends too, and runs over the whole header part, so many short
                    // lines reach this limit as surely as a few long ones.
                    ++headerBytes_;
                    if (headerBytes_ > limits_.maxHeaderBytes) {
                        *why = "a message header longer than " + std::to_string(limits_.maxHeaderBytes) +
                               " bytes";
                        return false;
                    }
                    if (c != '\n') {
                        // Tested before the byte is stored, so line_ never grows past maxLine; a
                        // '\r' before the line end counts towards it.
                        if (line_.size() >= limits_.maxLine) {
                            *why = "a header line longer than " + std::to_string(limits_.maxLine) + " bytes";
                            return false;
                        }
                        line_.push_back(c);
                        break;
                    }
                    if (!line_.empty() && line_.back() == '\r')
                        line_.pop_back();
                    // An empty line ends the headers, and only here is the body's length judged. A
                    // stray empty line between messages passes as a message without headers or
                    // body.
                    if (line_.empty()) {
                        if (contentLength_ > limits_.maxBody) {
                            *why = "a message body of " + std::to_string(contentLength_) +
                                   " bytes, more than " + std::to_string(limits_.maxBody);
                            return false;
                        }
                        remaining_ = contentLength_;
                        state_ = remaining_ > 0 ? State::Skip : State::Start;
                        break;
                    }
                    if (++headers_ > limits_.maxHeaders + 1) {  // the start line, then the headers
                        *why = "more than " + std::to_string(limits_.maxHeaders) + " header lines";
                        return false;
                    }
                    if (StartsWithIgnoringCase(line_, "content-length:")) {
                        std::size_t value = 0;
                        const char* begin = line_.data() + std::strlen("content-length:");
                        const char* end = line_.data() + line_.size();
                        // Spaces and tabs after the colon are skipped by hand, since from_chars()
                        // accepts no leading blanks.
                        while (begin < end && (*begin == ' ' || *begin == '\t'))
                            ++begin;
                        const auto [stop, error] = std::from_chars(begin, end, value);
                        // A value too large for size_t is reported as an error as well, so it is
                        // refused here and cannot wrap round to a small length.
                        if (error != std::errc() || stop == begin) {
                            *why = "a Content-Length that is not a number";
                            return false;
                        }
                        contentLength_ = value;
                    }
                    line_.clear();
                    break;
                }
            }
        }
        return true;
    }

private:
    static constexpr std::size_t kRtpHeader = 12;
    enum class State { Start, FrameHeader, FramePrefix, Skip, Lines };

    // RTP on an even channel names its source; a camera sends each stream from one, or a few over restarts.
    bool CheckSource(std::string* why) {
        const auto channel = static_cast<unsigned char>(frameHeader_[1]);
        // Odd channels, frames too short for an RTP header and packets whose version is not 2 are
        // passed without a source check. The version is the top two bits: 0x80 >> 6 is 2.
        if (channel % 2 != 0 || framePrefix_.size() < kRtpHeader ||
            (static_cast<unsigned char>(framePrefix_[0]) >> 6) != 2)
            return true;
        std::uint32_t source = 0;
        // Bytes 8 to 11 hold the source's number, high byte first.
        for (std::size_t i = 8; i < kRtpHeader; ++i)
            source = (source << 8) | static_cast<unsigned char>(framePrefix_[i]);
        std::vector<std::uint32_t>& known = sources_[channel];
        if (std::find(known.begin(), known.end(), source) != known.end())
            return true;
        // Reached only by a source new to this channel: with a limit of 4, four different ones are
        // remembered and the fifth fails, while the known four go on passing.
        if (static_cast<int>(known.size()) >= limits_.maxSources) {
            *why = "RTP from more than " + std::to_string(limits_.maxSources) + " sources";
            return false;
        }
        known.push_back(source);
        return true;
    }

    // Refers to the guard's own limits. Run() owns the checks and is joined in the guard's
    // destructor, so the limits outlive them.
    const RtspGuardLimits& limits_;
    State state_ = State::Start;
    std::string frameHeader_;
    std::string framePrefix_;
    // Sources seen so far by channel, kept for the length of one connection; a new connection gets
    // a new check and starts from none.
    std::map<unsigned char, std::vector<std::uint32_t>> sources_;
    std::string line_;
    std::size_t headerBytes_ = 0;
    int headers_ = 0;
    std::size_t contentLength_ = 0;
    // Bytes still to come of the current frame or message body; the two never overlap, so one
    // counter serves both.
    std::size_t remaining_ = 0;
};

// One connection of the source, and the guard's to the camera for it.
struct Relay {
    int source = -1;
    int camera = -1;
    // False until the pending connect has succeeded; until then nothing is read from or written to
    // the camera.
    bool connected = false;
    std::vector<char> toCamera;  // waiting for the camera to take them
    std::vector<char> toSource;
    std::unique_ptr<CameraStreamCheck> check;

    ~Relay() {
        CloseFd(source);
        CloseFd(camera);
    }
};

// Writes what it can of pending; false when the peer is gone.
bool Flush(int fd, std::vector<char>& pending) {
    while (!pending.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would by default end the program.
        const ssize_t sent = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        // A send may take only part: of 1000 bytes with 600 sent, the last 400 move to the front
        // and are tried again.
        pending.erase(pending.begin(), pending.begin() + sent);
    }
    return true;
}

}  // namespace

CRtspGuard::CRtspGuard(std::string cameraHost, int cameraPort, RtspGuardLimits limits,
                       std::function<void(const std::string&)> onBreach)
    : cameraHost_(std::move(cameraHost)),
      cameraPort_(cameraPort),
      limits_(limits),
      onBreach_(std::move(onBreach)) {}

CRtspGuard::~CRtspGuard() {
    ending_ = true;
    // The loop polls without a timeout, so ending_ alone would go unnoticed. The descriptor is
    // still -1 if Start() was not called or did not get as far as the pipe.
    if (wake_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
    }
    if (thread_.joinable())
        thread_.join();
    CloseFd(listener_);
    CloseFd(wake_[0]);
    CloseFd(wake_[1]);
}

bool CRtspGuard::Start(std::string* error) {
    // The port is left at 0 for the system to pick a free one, and getsockname() reads back which
    // it was. The thread comes last, as Run() needs both the listener and the pipe. After a
    // failure, whatever was opened stays for the destructor to close.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        !SetNonBlocking(listener_) || ::pipe2(wake_, O_CLOEXEC) != 0) {
        if (error)
            *error = std::string("the video's guard could not listen: ") + std::strerror(errno);
        return false;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
    return true;
}

std::string CRtspGuard::Breach() const {
    std::lock_guard lock(mutex_);
    return breach_;
}

void CRtspGuard::SetBreach(std::string what) {
    {
        std::lock_guard lock(mutex_);
        breach_ = what;
    }
    // Called with the mutex released, so the callback may itself call Breach(), which by now
    // returns the new text.
    if (onBreach_)
        onBreach_(what);
}

void CRtspGuard::Run() {
    std::vector<std::unique_ptr<Relay>> relays;
    std::vector<char> chunk(kChunk);
    while (!ending_) {
        // Rebuilt each round: the pipe, the listener, then two entries per relay, so relay 0 has
        // entries 2 and 3 and relay 1 has 4 and 5. The relays must keep their places until the
        // results have been read.
        std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const auto& relay : relays) {
            // Reading waits while the other side has not taken what came before: nothing grows unbounded.
            short source = relay->toCamera.empty() ? POLLIN : 0;
            short camera = relay->connected && relay->toSource.empty() ? POLLIN : 0;
            // While the connect is pending, writability is what announces its end; afterwards it
            // is asked for only with bytes waiting, or poll() would return at once every time.
            if (!relay->connected || !relay->toCamera.empty())
                camera |= POLLOUT;
            if (!relay->toSource.empty())
                source |= POLLOUT;
            fds.push_back({relay->source, source, 0});
            fds.push_back({relay->camera, camera, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        // Relays to drop are only marked during the pass, as erasing one would shift the others
        // away from their poll entries.
        std::vector<bool> done(relays.size(), false);
        for (std::size_t k = 0; k < relays.size(); ++k) {
            Relay& relay = *relays[k];
            const pollfd& source = fds[2 + 2 * k];
            const pollfd& camera = fds[3 + 2 * k];
            if (!relay.connected && (camera.revents & (POLLOUT | POLLERR | POLLHUP))) {
                int problem = 0;
                socklen_t size = sizeof problem;
                // Writability alone does not mean success: SO_ERROR holds the connect's result, 0
                // when it worked.
                getsockopt(relay.camera, SOL_SOCKET, SO_ERROR, &problem, &size);
                if (problem != 0) {
                    done[k] = true;
                    continue;
                }
                relay.connected = true;
            }
            if ((source.revents & POLLOUT) && !Flush(relay.source, relay.toSource))
                done[k] = true;
            if (relay.connected && (camera.revents & POLLOUT) && !Flush(relay.camera, relay.toCamera))
                done[k] = true;
            if (source.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::recv(relay.source, chunk.data(), chunk.size(), 0);
                // A result of 0 is the peer's orderly close and ends the relay; EAGAIN and EINTR
                // only mean nothing was read this time.
                if (got <= 0 && !(got < 0 && (errno == EAGAIN || errno == EINTR)))
                    done[k] = true;
                else if (got > 0)
                    relay.toCamera.insert(relay.toCamera.end(), chunk.data(), chunk.data() + got);
            }
            if (relay.connected && (camera.revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t got = ::recv(relay.camera, chunk.data(), chunk.size(), 0);
                std::string why;
                if (got <= 0 && !(got < 0 && (errno == EAGAIN || errno == EINTR))) {
                    done[k] = true;
                } else if (got > 0 && !relay.check->Take(chunk.data(), static_cast<std::size_t>(got), &why)) {
                    // Recorded before the relay is erased and its sockets closed, so that when the
                    // source notices the lost connection, Breach() already has the reason.
                    SetBreach(why);
                    done[k] = true;
                } else if (got > 0) {
                    relay.toSource.insert(relay.toSource.end(), chunk.data(), chunk.data() + got);
                }
            }
            // Sends what was just read straight away instead of after another poll; what the
            // sockets do not take waits for POLLOUT.
            if (!done[k] && relay.connected) {
                if (!Flush(relay.camera, relay.toCamera) || !Flush(relay.source, relay.toSource))
                    done[k] = true;
            }
        }
        // Goes from the last to the first, so that an erase moves only relays already looked at
        // and done[k] still fits relays[k].
        for (std::size_t k = relays.size(); k-- > 0;)
            if (done[k])
                relays.erase(relays.begin() + static_cast<std::ptrdiff_t>(k));
        // Accepted after the pass, since a new relay has no entries in this round's fds or done.
        if (fds[1].revents & POLLIN) {
            const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (accepted >= 0) {
                auto relay = std::make_unique<Relay>();
                relay->source = accepted;
                relay->camera = ConnectTo(cameraHost_, cameraPort_);
                relay->check = std::make_unique<CameraStreamCheck>(limits_);
                // Otherwise the relay is destroyed here, which closes the accepted socket, and the
                // source sees its connection end.
                if (relay->camera >= 0)
                    relays.push_back(std::move(relay));
            }
        }
    }
}

}  // namespace kelomira::viewer
