/*
 * Tests the timer's contract with real threads and short waits: it ticks until cancelled, refuses
 * bad arguments or a second start, and can start again. Cancel waits for a running callback,
 * except when that callback itself calls it.
 */
#include "platform/PeriodicTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;
using kelomira::CPeriodicTimer;

namespace {

// Counts ticks and lets a test wait for a number of them.
struct TickCounter {
    std::mutex mutex;
    std::condition_variable changed;
    int ticks = 0;

    void Tick() {
        std::lock_guard lock(mutex);
        ++ticks;
        changed.notify_all();
    }
    // Returns false when the limit passes first, so a timer that never ticks fails the test
    // instead of hanging it.
    bool WaitFor(int count, std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return ticks >= count; });
    }
};

}  // namespace

TEST(PeriodicTimer, TicksRepeatedlyUntilCancelled) {
    // Declared before the timer and so destroyed after it, because the callback refers to it.
    TickCounter counter;
    CPeriodicTimer timer;
    ASSERT_TRUE(timer.Start(10ms, [&] { counter.Tick(); }));
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_FALSE(timer.Start(10ms, [] {})) << "a running timer cannot be started twice";
    ASSERT_TRUE(counter.WaitFor(3));
    timer.Cancel();
    EXPECT_FALSE(timer.IsRunning());
    // Read without the mutex, which relies on Cancel having waited for the last tick.
    const int afterCancel = counter.ticks;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(counter.ticks, afterCancel);
    ASSERT_TRUE(timer.Start(10ms, [&] { counter.Tick(); })) << "a cancelled timer can start again";
    EXPECT_TRUE(counter.WaitFor(afterCancel + 1));
}

TEST(PeriodicTimer, RejectsBadArguments) {
    CPeriodicTimer timer;
    EXPECT_FALSE(timer.Start(0ms, [] {}));
    EXPECT_FALSE(timer.Start(10ms, nullptr));
    timer.Cancel();  // cancelling an idle timer is harmless
}

TEST(PeriodicTimer, CancelWaitsForARunningCallback) {
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    CPeriodicTimer timer;
    ASSERT_TRUE(timer.Start(1ms, [&] {
        entered = true;
        std::this_thread::sleep_for(100ms);
        finished = true;
    }));
    // Cancel must arrive while the callback sleeps. Before the first tick there would be nothing
    // to wait for.
    while (!entered)
        std::this_thread::yield();
    timer.Cancel();
    EXPECT_TRUE(finished) << "Cancel returned while the callback was still running";
}

TEST(PeriodicTimer, CancelFromInsideTheCallbackDoesNotDeadlock) {
    TickCounter counter;
    auto timer = std::make_unique<CPeriodicTimer>();
    CPeriodicTimer* raw = timer.get();
    ASSERT_TRUE(raw->Start(5ms, [&counter, raw] {
        raw->Cancel();
        counter.Tick();
    }));
    ASSERT_TRUE(counter.WaitFor(1));
    std::this_thread::sleep_for(30ms);
    // The first tick cancelled the timer, so 30 ms at a 5 ms period add none.
    EXPECT_EQ(counter.ticks, 1);
}
