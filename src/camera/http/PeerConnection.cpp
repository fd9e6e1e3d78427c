/*
 * Keeps the bytes read ahead in one string with an offset for what is already used, so that taking
 * bytes moves a number and not the data. Append adds at the back, HeaderEnd searches the unused
 * part and Consume gives up its front.
 */
#include "http/PeerConnection.h"

namespace kelomira::camera {

PeerConnection::PeerConnection(int socketFd, std::string peer, int peerPortNumber, std::string local,
                               int localPortNumber, AddressCounter::Slot addressSlot)
    : fd(socketFd),
      peerAddress(std::move(peer)),
      peerPort(peerPortNumber),
      localAddress(std::move(local)),
      localPort(localPortNumber),
      socket_(socketFd),
      slot_(std::move(addressSlot)) {}

void PeerConnection::Consume(std::size_t bytes) {
    consumed_ += bytes;
    // scanned_ counts from the start of Pending(), which has just moved forward by bytes.
    scanned_ = scanned_ > bytes ? scanned_ - bytes : 0;
    if (consumed_ >= buffer_.size()) {
        buffer_.clear();
        consumed_ = 0;
    }
}

void PeerConnection::Append(const char* data, std::size_t size) {
    // Waits until the used front is at least half the buffer, so that each erase moves no more
    // bytes than it drops: with 600 of 1000 consumed, 400 move.
    if (consumed_ > 0 && consumed_ * 2 >= buffer_.size()) {
        buffer_.erase(0, consumed_);
        consumed_ = 0;
    }
    buffer_.append(data, size);
}

std::optional<std::size_t> PeerConnection::HeaderEnd() {
    constexpr std::string_view kEnd = "\r\n\r\n";
    const std::string_view pending = Pending();
    // Goes back three bytes, since the last search may have stopped inside the marker, with its
    // final "\n" still to come.
    const std::size_t from = scanned_ >= kEnd.size() ? scanned_ - (kEnd.size() - 1) : 0;
    if (const std::size_t found = pending.find(kEnd, from); found != std::string_view::npos) {
        return found + kEnd.size();
    }
    scanned_ = pending.size();
    return std::nullopt;
}

}  // namespace kelomira::camera
