#pragma once

#include "device/DeviceRecords.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

namespace kelomira {

// Reads the camera's position again twice a second, on a thread of its own, while following, and hands
// each reading to the thread of its context object. The user-interface thread never waits for a camera:
// pausing returns at once, and a reading that comes after a pause or a newer epoch is dropped. Only the
// destruction waits, for a read under way.
class CViewBoxFollower {
public:
    using Reading = std::function<void(const PtzStatus& status)>;

    static constexpr int kPeriodMs = 500;

    // onReading runs on context's thread, through its event loop; context must outlive the follower.
    CViewBoxFollower(QObject* context, Reading onReading);
    ~CViewBoxFollower();
    CViewBoxFollower(const CViewBoxFollower&) = delete;
    CViewBoxFollower& operator=(const CViewBoxFollower&) = delete;

    // Follows the camera of loginHandle on a canvas of canvasRect, the first read one period from now;
    // readings from before this call are dropped.
    void Follow(int loginHandle, const Rect& canvasRect);
    void Pause();
    bool IsFollowing() const;

private:
    void Run();
    void Deliver(uint64_t epoch, const PtzStatus& status);

    QObject* context_;
    Reading onReading_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool following_ = false;
    bool ending_ = false;
    uint64_t epoch_ = 0;  // grows with every Follow and Pause
    int loginHandle_ = 0;
    Rect canvasRect_{0, 0, 0, 0};
    std::thread thread_;  // last: started once the rest is set
};

}  // namespace kelomira
