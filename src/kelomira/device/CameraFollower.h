#pragma once

#include "device/DeviceRecords.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

namespace kelomira {

// Reads some of the camera's state again, on a thread of its own, while following, and hands each reading
// to the thread of its context object. A read that tells whether the camera moved is paced: twice a second
// while it moves and for kSettleMs after, once a second while it stands still; any other read runs twice a
// second. The user-interface thread never waits for a camera: pausing returns at once, and a reading that
// comes after a pause or a newer Follow is dropped. Only the destruction waits, for a read under way.
class CCameraFollower {
public:
    // Runs on the follower's thread; what it returns, unless empty, runs on the context's thread.
    using Read = std::function<std::function<void()>(int loginHandle, const Rect& canvasRect)>;
    // A read's result with whether the camera moved (or is moving) since the read before.
    struct Reading {
        std::function<void()> apply;
        bool moved = true;
    };
    using PacedRead = std::function<Reading(int loginHandle, const Rect& canvasRect)>;

    static constexpr int kPeriodMs = 500;        // while the camera moves, and for kSettleMs after
    static constexpr int kStillPeriodMs = 1000;  // once it has stood still that long
    static constexpr int kSettleMs = 2000;

    // context must outlive the follower.
    CCameraFollower(QObject* context, Read read);
    CCameraFollower(QObject* context, PacedRead read);
    ~CCameraFollower();
    CCameraFollower(const CCameraFollower&) = delete;
    CCameraFollower& operator=(const CCameraFollower&) = delete;

    // Follows the camera of loginHandle on a canvas of canvasRect, the first read one period from now.
    void Follow(int loginHandle, const Rect& canvasRect);
    void Pause();
    // Follow when follow is true, else Pause.
    void FollowIf(bool follow, int loginHandle, const Rect& canvasRect);
    bool IsFollowing() const;
    // Back to the short period at once, for a camera just sent somewhere: the next read comes one short
    // period after the last one, or now when that has passed.
    void Hurry();

private:
    using Clock = std::chrono::steady_clock;

    void Run();
    Clock::duration Period(Clock::time_point now) const;
    void Deliver(uint64_t epoch, std::function<void()> apply);

    QObject* context_;
    PacedRead read_;
    const bool paced_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool following_ = false;
    bool ending_ = false;
    uint64_t epoch_ = 0;    // grows with every Follow and Pause
    uint64_t hurries_ = 0;  // grows with every Hurry
    int loginHandle_ = 0;
    Rect canvasRect_{0, 0, 0, 0};
    Clock::time_point periodStart_;  // the last read's end, or the Follow
    Clock::time_point lastMove_;     // the last reading that moved, Follow or Hurry
    std::thread thread_;             // last: started once the rest is set
};

}  // namespace kelomira
