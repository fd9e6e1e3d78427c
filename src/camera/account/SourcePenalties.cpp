/*
 * Counts failures per address and answers whether an address is refused now or still has a record.
 * Fail does the upkeep: it sweeps outlived entries when a new address finds the table full, and
 * resets an outlived entry before counting on it. The two queries change nothing, and Succeed
 * drops the address's record with its penalties.
 */
#include "account/SourcePenalties.h"

#include <algorithm>

namespace kelomira::camera {

SourcePenalties::SourcePenalties(int attempts, Clock::duration basePenalty, std::size_t capacity)
    : attempts_(attempts), basePenalty_(basePenalty), capacity_(capacity) {}

bool SourcePenalties::IsPenalized(std::string_view address, Clock::time_point now) const {
    auto found = entries_.find(address);
    return found != entries_.end() && found->second.penalizedUntil > now;
}

bool SourcePenalties::HasFailures(std::string_view address, Clock::time_point now) const {
    auto found = entries_.find(address);
    return found != entries_.end() && !found->second.Forgotten(now);
}

bool SourcePenalties::Entry::Forgotten(Clock::time_point now) const {
    // The memory runs from whichever ends later, since a long penalty can outlast the last failure
    // by hours.
    return std::max(lastFailure, penalizedUntil) + kMemory <= now;
}

void SourcePenalties::Fail(std::string_view address, Clock::time_point now) {
    // No entry is ever made for an empty address, so the queries find nothing for it.
    if (address.empty()) {
        return;
    }
    auto found = entries_.find(address);
    if (found == entries_.end()) {
        if (entries_.size() >= capacity_) {
            std::erase_if(entries_, [now](const auto& item) { return item.second.Forgotten(now); });
        }
        if (entries_.size() >= capacity_) {
            return;
        }
        found = entries_.emplace(std::string(address), Entry{}).first;
    } else if (found->second.Forgotten(now)) {
        found->second = Entry{};
    }
    Entry& entry = found->second;
    entry.lastFailure = now;
    if (++entry.failures >= attempts_) {
        entry.failures = 0;
        // Read before the increment, so the first penalty is not doubled: a base of 1 minute gives
        // 1, 2, 4 and so on, staying at 64 from the seventh penalty.
        const int doublings = std::min(entry.penalties, kMaxDoublings);
        ++entry.penalties;
        entry.penalizedUntil = now + basePenalty_ * (1 << doublings);
    }
}

void SourcePenalties::Succeed(std::string_view address) {
    if (auto found = entries_.find(address); found != entries_.end()) {
        entries_.erase(found);
    }
}

}  // namespace kelomira::camera
