/*
 * Runs one worker thread that sleeps for a period, calls the read without holding the mutex, and
 * posts the result to the context's thread. Follow, Pause and Hurry only change shared state under
 * the mutex, and Follow and Hurry also wake the worker. The epoch ties each reading to the Follow
 * it was started for: it is compared after the read and again just before the result is applied,
 * so a stale reading is dropped at either point.
 */
#include "device/CameraFollower.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace kelomira {

CCameraFollower::CCameraFollower(QObject* context, Read read)
    : context_(context),
      read_([read = std::move(read)](int loginHandle, const Rect& canvasRect) {
          // The moved flag has no effect on this follower's pace, because Period ignores lastMove_
          // when paced_ is false.
          return Reading{read(loginHandle, canvasRect), true};
      }),
      paced_(false),
      thread_([this] { Run(); }) {}

CCameraFollower::CCameraFollower(QObject* context, PacedRead read)
    : context_(context), read_(std::move(read)), paced_(true), thread_([this] { Run(); }) {}

CCameraFollower::~CCameraFollower() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    // A read in progress has to return before the loop sees ending_, so this join can last as long
    // as that read.
    thread_.join();
}

void CCameraFollower::Follow(int loginHandle, const Rect& canvasRect) {
    {
        std::lock_guard lock(mutex_);
        following_ = true;
        ++epoch_;
        loginHandle_ = loginHandle;
        canvasRect_ = canvasRect;
        // Setting lastMove_ too makes a paced follower start on the short period.
        periodStart_ = lastMove_ = Clock::now();
    }
    wake_.notify_all();
}

void CCameraFollower::Pause() {
    std::lock_guard lock(mutex_);
    following_ = false;
    // No wake-up is needed: a sleeping worker sees the new epoch when its wait ends and goes back
    // round the loop without reading.
    ++epoch_;
}

void CCameraFollower::FollowIf(bool follow, int loginHandle, const Rect& canvasRect) {
    if (follow)
        Follow(loginHandle, canvasRect);
    else
        Pause();
}

bool CCameraFollower::IsFollowing() const {
    std::lock_guard lock(mutex_);
    return following_;
}

void CCameraFollower::Hurry() {
    {
        std::lock_guard lock(mutex_);
        lastMove_ = Clock::now();
        ++hurries_;
    }
    wake_.notify_all();
}

// Called with the mutex held.
CCameraFollower::Clock::duration CCameraFollower::Period(Clock::time_point now) const {
    const bool settling = !paced_ || now - lastMove_ < std::chrono::milliseconds(kSettleMs);
    return std::chrono::milliseconds(settling ? kPeriodMs : kStillPeriodMs);
}

void CCameraFollower::Run() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (!following_) {
            wake_.wait(lock, [this] { return ending_ || following_; });
            continue;
        }
        // One period after Follow, or after the last read; a new Follow starts the period again, and a
        // Hurry shortens it.
        const uint64_t epoch = epoch_;
        const uint64_t hurries = hurries_;
        // True means the state changed, so the loop starts over with a new deadline; false means
        // the period ran out. Example for a paced follower: last move at 0 ms, last read ended at
        // 2100 ms, so the next is due at 3100. A Hurry at 2700 cuts the period to 500, the
        // deadline becomes 2600, already past, and the read starts at once.
        if (wake_.wait_until(lock, periodStart_ + Period(Clock::now()), [this, epoch, hurries] {
                return ending_ || epoch_ != epoch || hurries_ != hurries;
            }))
            continue;
        const int loginHandle = loginHandle_;
        const Rect canvasRect = canvasRect_;
        // Released for the read, so that Follow, Pause and Hurry never wait for the camera.
        lock.unlock();
        Reading reading = read_(loginHandle, canvasRect);
        lock.lock();
        const Clock::time_point now = Clock::now();
        if (epoch_ != epoch)
            continue;  // a Follow or Pause came during the read and set the times afresh
        periodStart_ = now;
        if (reading.moved)
            lastMove_ = now;
        if (reading.apply && following_ && !ending_)
            Deliver(epoch, std::move(reading.apply));
    }
}

// Called with the mutex held: the epoch is checked again on the receiving thread, where Pause runs.
void CCameraFollower::Deliver(uint64_t epoch, std::function<void()> apply) {
    QMetaObject::invokeMethod(
        context_,
        [this, epoch, apply = std::move(apply)] {
            {
                std::lock_guard lock(mutex_);
                if (!following_ || epoch_ != epoch)
                    return;
            }
            // The mutex is free again here, so apply may itself call Follow or Pause without
            // deadlock.
            apply();
        },
        Qt::QueuedConnection);
}

}  // namespace kelomira
