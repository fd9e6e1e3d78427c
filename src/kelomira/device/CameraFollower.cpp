#include "device/CameraFollower.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <utility>

namespace kelomira {

CCameraFollower::CCameraFollower(QObject* context, Read read)
    : context_(context), read_(std::move(read)), thread_([this] { Run(); }) {}

CCameraFollower::~CCameraFollower() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CCameraFollower::Follow(int loginHandle, const Rect& canvasRect) {
    {
        std::lock_guard lock(mutex_);
        following_ = true;
        ++epoch_;
        loginHandle_ = loginHandle;
        canvasRect_ = canvasRect;
    }
    wake_.notify_all();
}

void CCameraFollower::Pause() {
    std::lock_guard lock(mutex_);
    following_ = false;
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

void CCameraFollower::Run() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (!following_) {
            wake_.wait(lock, [this] { return ending_ || following_; });
            continue;
        }
        // One period after Follow, or after the last read; a new Follow starts the period again.
        const uint64_t epoch = epoch_;
        if (wake_.wait_for(lock, std::chrono::milliseconds(kPeriodMs),
                           [this, epoch] { return ending_ || epoch_ != epoch; }))
            continue;
        const int loginHandle = loginHandle_;
        const Rect canvasRect = canvasRect_;
        lock.unlock();
        std::function<void()> apply = read_(loginHandle, canvasRect);
        lock.lock();
        if (apply && following_ && epoch_ == epoch && !ending_)
            Deliver(epoch, std::move(apply));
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
            apply();
        },
        Qt::QueuedConnection);
}

}  // namespace kelomira
