/*
 * Gives a file descriptor one owner: a move leaves -1 behind, and the destructor closes whatever
 * is still held.
 */
#ifndef KELOMIRA_CAMERA_UNIQUE_FD_H
#define KELOMIRA_CAMERA_UNIQUE_FD_H

#include <unistd.h>

#include <utility>

namespace kelomira::camera {

// A file descriptor closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // Without this test, moving an object onto itself would close its descriptor and leave -1.
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0) {
            close(fd_);
            // Forgets the number, so that a second Reset cannot close a descriptor the system has
            // since given out again.
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

}  // namespace kelomira::camera

#endif
