/*
 * Tracks password guesses per name as moments in time instead of counters: a bucket is the moment
 * it will be full again, so refilling needs no timer and no write. Check compares that moment with
 * now and, when the table is at capacity, first sweeps out entries that are full again. It creates
 * no entry itself; the first Spend does, so a name that is only checked takes no room.
 */
#include "account/NameGuessBudget.h"

#include <algorithm>

namespace kelomira::camera {

namespace {

// Rounded up, so that the refill is never faster than `attempts` per lock time.
NameGuessBudget::Clock::duration RefillInterval(int attempts, NameGuessBudget::Clock::duration lockTime) {
    const auto count = static_cast<NameGuessBudget::Clock::rep>(std::max(attempts, 1));
    // Three attempts in 10 ticks give (10 + 2) / 3 = 4 ticks each; plain division would give 3 and
    // return the whole budget after 9.
    return NameGuessBudget::Clock::duration((lockTime.count() + count - 1) / count);
}

}  // namespace

// With 5 attempts per 60 s the interval is 12 s and the slack 48 s: five guesses at once move
// fullAt to now + 60 s, so Check answers Empty until 12 s have passed.
NameGuessBudget::NameGuessBudget(int attempts, Clock::duration lockTime, std::size_t capacity,
                                 const Key& account)
    : interval_(RefillInterval(attempts, std::max(lockTime, Clock::duration::zero()))),
      slack_(interval_ * (std::max(attempts, 1) - 1)),
      capacity_(capacity),
      accountKey_(account) {}

bool NameGuessBudget::Entry::Full(Clock::time_point now) const {
    return std::all_of(fullAt.begin(), fullAt.end(), [now](Clock::time_point at) { return at <= now; });
}

NameGuessBudget::Entry* NameGuessBudget::Find(const Key& name) {
    if (name == accountKey_) {
        return &account_;
    }
    auto found = others_.find(name);
    return found != others_.end() ? &found->second : nullptr;
}

NameGuessBudget::State NameGuessBudget::Check(const Key& name, Tier tier, Clock::time_point now) {
    if (Unlimited()) {
        return State::Open;
    }
    if (const Entry* entry = Find(name)) {
        return entry->fullAt[static_cast<std::size_t>(tier)] <= now + slack_ ? State::Open : State::Empty;
    }
    if (others_.size() >= capacity_) {
        std::erase_if(others_, [now](const auto& item) { return item.second.Full(now); });
    }
    return others_.size() < capacity_ ? State::Open : State::Full;
}

void NameGuessBudget::Spend(const Key& name, Tier tier, Clock::time_point now) {
    if (Unlimited()) {
        return;
    }
    Entry* entry = Find(name);
    if (entry == nullptr) {
        if (others_.size() >= capacity_) {
            return;  // Check said Full; the caller refused without checking the proof
        }
        entry = &others_[name];
    }
    Clock::time_point& fullAt = entry->fullAt[static_cast<std::size_t>(tier)];
    // Counting from now when the bucket is already full keeps idle time from adding up to more
    // than `attempts` guesses.
    fullAt = std::max(fullAt, now) + interval_;
}

}  // namespace kelomira::camera
