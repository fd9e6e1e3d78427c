#ifndef KELOMIRA_CAMERA_BRIDGE_BACKGROUND_MOVE_H
#define KELOMIRA_CAMERA_BRIDGE_BACKGROUND_MOVE_H

#include <functional>
#include <mutex>
#include <thread>

namespace kelomira::camera::bridge {

// One move at a time on a thread of its own, for moves that take as long as the camera does. The caller ends
// the move before (its stop signal raised) before it starts the next, which waits for that one's thread.
class BackgroundMove {
public:
    BackgroundMove() = default;
    ~BackgroundMove() { Join(); }
    BackgroundMove(const BackgroundMove&) = delete;
    BackgroundMove& operator=(const BackgroundMove&) = delete;

    void Start(std::function<void()> move) {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) {
            thread_.join();
        }
        thread_ = std::thread(std::move(move));
    }
    void Join() {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::mutex mutex_;
    std::thread thread_;
};

}  // namespace kelomira::camera::bridge

#endif
