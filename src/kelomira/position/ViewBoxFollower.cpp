/*
 * A worker thread alternates between waiting one period and reading the camera, and posts each
 * good reading to the context's thread. The mutex guards the target and the epoch, but is free
 * during the read, so Follow and Pause do not wait for the camera. The epoch ties a reading to the
 * Follow that asked for it, and is compared both before posting and on arrival.
 */
#include "position/ViewBoxFollower.h"

#include "position/ViewBoxRead.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <memory>

namespace kelomira {

CViewBoxFollower::CViewBoxFollower(QObject* context, Reading onReading)
    : context_(context), onReading_(std::move(onReading)), thread_([this] { Run(); }) {}

CViewBoxFollower::~CViewBoxFollower() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CViewBoxFollower::Follow(int loginHandle, const Rect& canvasRect) {
    {
        std::lock_guard lock(mutex_);
        following_ = true;
        ++epoch_;
        loginHandle_ = loginHandle;
        canvasRect_ = canvasRect;
    }
    wake_.notify_all();
}

// No wake is needed: when its period runs out, the thread finds the epoch changed and goes over to
// the untimed wait.
void CViewBoxFollower::Pause() {
    std::lock_guard lock(mutex_);
    following_ = false;
    ++epoch_;
}

bool CViewBoxFollower::IsFollowing() const {
    std::lock_guard lock(mutex_);
    return following_;
}

void CViewBoxFollower::Run() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (!following_) {
            wake_.wait(lock, [this] { return ending_ || following_; });
            continue;
        }
        // One period after Follow, or after the last read; a new Follow starts the period again.
        const uint64_t epoch = epoch_;
        // True means ending or a new epoch, so the loop starts over; false means a full period
        // passed undisturbed.
        if (wake_.wait_for(lock, std::chrono::milliseconds(kPeriodMs),
                           [this, epoch] { return ending_ || epoch_ != epoch; }))
            continue;
        const int loginHandle = loginHandle_;
        const Rect canvasRect = canvasRect_;
        lock.unlock();
        auto status = std::make_shared<PtzStatus>();
        const bool read = ReadViewBox(loginHandle, canvasRect, *status);
        lock.lock();
        if (read && following_ && epoch_ == epoch && !ending_)
            Deliver(epoch, *status);
    }
}

// Called with the mutex held: the epoch is checked again on the receiving thread, where Pause runs.
void CViewBoxFollower::Deliver(uint64_t epoch, const PtzStatus& status) {
    QMetaObject::invokeMethod(
        context_,
        [this, epoch, status] {
            {
                // The lock ends before onReading_ runs, since the callback may call Follow or
                // Pause, which take the same mutex.
                std::lock_guard lock(mutex_);
                if (!following_ || epoch_ != epoch)
                    return;
            }
            onReading_(status);
        },
        Qt::QueuedConnection);
}

}  // namespace kelomira
