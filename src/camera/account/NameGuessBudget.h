#ifndef KELOMIRA_CAMERA_NAME_GUESS_BUDGET_H
#define KELOMIRA_CAMERA_NAME_GUESS_BUDGET_H

#include <array>
#include <chrono>
#include <cstddef>
#include <map>

namespace kelomira::camera {

// How many password guesses each user name has left, from all addresses together. A name has two buckets:
// one for addresses that have failed before and one for addresses that have not, so that guessers cannot
// spend what a new address needs to log in. Each holds `attempts` guesses and refills continuously at
// `attempts` per lock time; a lock time of 0 means no limit. A success refills nothing, or every real log-in
// would hand the guessers a fresh budget.
//
// Names are known by a keyed digest, so a long name costs no more than a short one. The account's own name
// has a slot of its own; the others share a table of bounded size. An entry whose buckets are full again is
// as good as none and may go; one that still counts is never dropped to make room: when the table is full, a
// new name is refused until entries fill up again. Not thread-safe: its owner serialises calls.
class NameGuessBudget {
public:
    using Clock = std::chrono::steady_clock;
    using Key = std::array<unsigned char, 32>;

    enum class Tier { New, Guessing };
    enum class State { Open, Empty, Full };

    NameGuessBudget(int attempts, Clock::duration lockTime, std::size_t capacity, const Key& account);

    // Whether a proof for name from tier may be checked now: Open while its bucket holds a whole guess, Empty
    // when it does not, Full when name has no entry and there is no room for one.
    State Check(const Key& name, Tier tier, Clock::time_point now);
    // Spends one guess of tier's bucket, which may go below empty (a trusted address's failure is checked
    // whatever the bucket holds). Does nothing for a name Check answered Full for.
    void Spend(const Key& name, Tier tier, Clock::time_point now);

    std::size_t Size() const { return others_.size(); }

private:
    // A bucket is the moment it is full again: each guess spent moves it one refill interval later.
    struct Entry {
        std::array<Clock::time_point, 2> fullAt{};

        bool Full(Clock::time_point now) const;
    };

    Entry* Find(const Key& name);
    bool Unlimited() const { return interval_ == Clock::duration::zero(); }

    Clock::duration interval_;  // the time one guess takes to come back, rounded up
    Clock::duration slack_;     // how far past now a bucket may be full and still hold a whole guess
    std::size_t capacity_;
    Key accountKey_;
    Entry account_;
    std::map<Key, Entry> others_;
};

}  // namespace kelomira::camera

#endif
