/*
 * Counts failed proofs in a row per name and turns enough of them into a timed lock. Check comes
 * first: it resets an entry that has ended, so the Fail that follows starts a new count instead of
 * adding to a stale one. Succeed removes the name's record, whether it is the account's own slot
 * or a table entry.
 */
#include "account/NameLockout.h"

#include <iterator>

namespace kelomira::camera {

NameLockout::NameLockout(int attempts, Clock::duration lockTime, std::size_t capacity, const Key& account)
    : attempts_(attempts), lockTime_(lockTime), capacity_(capacity), accountKey_(account) {}

bool NameLockout::Entry::Ended(Clock::time_point now) const {
    // With no failures counted, the entry ends with its lock; otherwise it must also stay quiet
    // for kFailureMemory after the last failure.
    return lockedUntil <= now && (failures == 0 || lastFailure + kFailureMemory <= now);
}

NameLockout::Entry* NameLockout::Find(const Key& name) {
    if (name == accountKey_) {
        return &account_;
    }
    auto found = others_.find(name);
    return found != others_.end() ? &found->second : nullptr;
}

void NameLockout::DropEnded(Clock::time_point now) {
    std::erase_if(others_, [now](const auto& item) { return item.second.Ended(now); });
}

NameLockout::State NameLockout::Check(const Key& name, Clock::time_point now) {
    if (Entry* entry = Find(name)) {
        if (entry->Ended(now)) {
            *entry = Entry{};
        }
        return entry->lockedUntil > now ? State::Locked : State::Open;
    }
    if (others_.size() >= capacity_) {
        DropEnded(now);
    }
    return others_.size() < capacity_ ? State::Open : State::Full;
}

void NameLockout::Fail(const Key& name, Clock::time_point now) {
    Entry* entry = Find(name);
    if (entry == nullptr) {
        if (others_.size() >= capacity_) {
            return;  // Check said Full; the caller refused without checking the proof
        }
        entry = &others_[name];
    }
    entry->lastFailure = now;
    if (++entry->failures >= attempts_) {
        // Starting the count again here means that a name needs another `attempts` failures after
        // the lock before it is locked anew.
        entry->failures = 0;
        entry->lockedUntil = now + lockTime_;
    }
}

void NameLockout::Succeed(const Key& name) {
    if (name == accountKey_) {
        account_ = Entry{};
    } else {
        others_.erase(name);
    }
}

}  // namespace kelomira::camera
