#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kelomira {

// Calls a function at a fixed rate on a thread of its own, like a periodic multimedia timer. Ticks that fall
// behind are skipped rather than bunched up.
class CPeriodicTimer {
public:
    CPeriodicTimer() = default;
    ~CPeriodicTimer();
    CPeriodicTimer(const CPeriodicTimer&) = delete;
    CPeriodicTimer& operator=(const CPeriodicTimer&) = delete;

    // Starts ticking; the first call comes one period from now. Returns false when already running or when
    // the period is not positive.
    bool Start(std::chrono::milliseconds period, std::function<void()> callback);

    // Stops ticking. When called from any thread but the timer's own, it returns only after a callback that
    // is running has returned; from inside the callback it stops further ticks without waiting for itself.
    void Cancel();

    bool IsRunning() const;

private:
    // Shared with the thread, so that a thread detached by a cancel from inside its own callback never
    // touches the timer object again.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;
    };
    static void Run(std::shared_ptr<State> state, std::chrono::milliseconds period,
                    std::function<void()> callback);

    mutable std::mutex mutex_;  // guards thread_ and state_
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace kelomira
