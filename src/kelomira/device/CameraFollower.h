#pragma once

#include "device/DeviceRecords.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

namespace kelomira {

// Reads some of the camera's state again twice a second, on a thread of its own, while following, and
// hands each reading to the thread of its context object. The user-interface thread never waits for a
// camera: pausing returns at once, and a reading that comes after a pause or a newer Follow is dropped.
// Only the destruction waits, for a read under way.
class CCameraFollower {
public:
    // Runs on the follower's thread; what it returns, unless empty, runs on the context's thread.
    using Read = std::function<std::function<void()>(int loginHandle, const Rect& canvasRect)>;

    static constexpr int kPeriodMs = 500;

    // context must outlive the follower.
    CCameraFollower(QObject* context, Read read);
    ~CCameraFollower();
    CCameraFollower(const CCameraFollower&) = delete;
    CCameraFollower& operator=(const CCameraFollower&) = delete;

    // Follows the camera of loginHandle on a canvas of canvasRect, the first read one period from now.
    void Follow(int loginHandle, const Rect& canvasRect);
    void Pause();
    // Follow when follow is true, else Pause.
    void FollowIf(bool follow, int loginHandle, const Rect& canvasRect);
    bool IsFollowing() const;

private:
    void Run();
    void Deliver(uint64_t epoch, std::function<void()> apply);

    QObject* context_;
    Read read_;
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
