#ifndef KELOMIRA_CAMERA_BRIDGE_STOP_SIGNAL_H
#define KELOMIRA_CAMERA_BRIDGE_STOP_SIGNAL_H

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kelomira::camera::bridge {

// Tells a worker thread to end; its waits end at once when told.
class StopSignal {
public:
    void Raise() {
        {
            std::lock_guard lock(mutex_);
            raised_ = true;
        }
        changed_.notify_all();
    }
    bool Raised() const {
        std::lock_guard lock(mutex_);
        return raised_;
    }
    // Waits ms; false when the signal came first (or had come).
    bool Wait(int ms) {
        std::unique_lock lock(mutex_);
        return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return raised_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

}  // namespace kelomira::camera::bridge

#endif
