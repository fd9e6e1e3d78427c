/*
 * Runs a callback on a worker thread by the steady clock. Start gives each run a fresh State;
 * Cancel sets its stopping flag and wakes the thread, which then leaves its loop.
 */
#include "platform/PeriodicTimer.h"

namespace kelomira {

CPeriodicTimer::~CPeriodicTimer() {
    Cancel();
}

bool CPeriodicTimer::Start(std::chrono::milliseconds period, std::function<void()> callback) {
    if (period.count() <= 0 || !callback)
        return false;
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
        return false;
    state_ = std::make_shared<State>();
    thread_ = std::thread(&CPeriodicTimer::Run, state_, period, std::move(callback));
    return true;
}

void CPeriodicTimer::Cancel() {
    // Both are moved out under the mutex but joined without it, so a callback calling IsRunning
    // meanwhile does not deadlock.
    std::thread thread;
    std::shared_ptr<State> state;
    {
        std::lock_guard lock(mutex_);
        thread = std::move(thread_);
        state = std::move(state_);
    }
    if (!state)
        return;
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();  // the running callback is our caller; its loop ends when it returns
    else if (thread.joinable())
        thread.join();
}

bool CPeriodicTimer::IsRunning() const {
    std::lock_guard lock(mutex_);
    return thread_.joinable();
}

void CPeriodicTimer::Run(std::shared_ptr<State> state, std::chrono::milliseconds period,
                         std::function<void()> callback) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(state->mutex);
    auto next = Clock::now() + period;
    while (!state->stopping) {
        if (state->wake.wait_until(lock, next, [&state] { return state->stopping; }))
            break;
        // Without the lock held, Cancel can set stopping while the callback runs.
        lock.unlock();
        callback();
        lock.lock();
        next += period;
        const auto now = Clock::now();
        // Missed ticks are skipped on the same grid: period 10, next 100 and now 125 give 125 + 10
        // - 5 = 130.
        if (next <= now)
            next = now + period - (now - next) % period;
    }
}

}  // namespace kelomira
