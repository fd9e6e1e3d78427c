#ifndef KELOMIRA_CAMERA_NAME_LOCKOUT_H
#define KELOMIRA_CAMERA_NAME_LOCKOUT_H

#include <array>
#include <chrono>
#include <cstddef>
#include <map>

namespace kelomira::camera {

// Failed proofs in a row per user name, and the lock they lead to. Names are known by a keyed digest, so a
// long name costs no more than a short one. The account's own name has a slot of its own; the others share a
// table of bounded size that never drops a name with failures or a lock to make room: when it is full, a new
// name is refused until entries end (a lock runs out, or a name stays quiet for kFailureMemory).
// Not thread-safe: its owner serialises calls.
class NameLockout {
public:
    using Clock = std::chrono::steady_clock;
    using Key = std::array<unsigned char, 32>;

    static constexpr auto kFailureMemory = std::chrono::hours(1);

    enum class State { Open, Locked, Full };

    NameLockout(int attempts, Clock::duration lockTime, std::size_t capacity, const Key& account);

    // Whether a proof for name may be checked now: Open, Locked while its lock runs, Full when name has no
    // entry and there is no room for one.
    State Check(const Key& name, Clock::time_point now);
    // Counts a failed proof; call only after Check answered Open.
    void Fail(const Key& name, Clock::time_point now);
    void Succeed(const Key& name);

    std::size_t Size() const { return others_.size(); }

private:
    struct Entry {
        int failures = 0;
        Clock::time_point lastFailure{};
        Clock::time_point lockedUntil{};

        bool Ended(Clock::time_point now) const;
    };

    Entry* Find(const Key& name);
    void DropEnded(Clock::time_point now);

    int attempts_;
    Clock::duration lockTime_;
    std::size_t capacity_;
    Key accountKey_;
    Entry account_;
    std::map<Key, Entry> others_;
};

}  // namespace kelomira::camera

#endif
