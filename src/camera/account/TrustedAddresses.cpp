/*
 * Remembers recently successful addresses in a short vector ordered by their last success.
 * Contains tests the lifetime itself, so expired entries count for nothing even before the next
 * Add removes them.
 */
#include "account/TrustedAddresses.h"

#include <algorithm>

namespace kelomira::camera {

bool TrustedAddresses::Contains(std::string_view address, Clock::time_point now) const {
    return !address.empty() && std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.address == address && entry.since + kLifetime > now;
    });
}

void TrustedAddresses::Add(std::string_view address, Clock::time_point now) {
    if (address.empty()) {
        return;
    }
    // Removing the address's old entry and appending a new one avoids duplicates and keeps the
    // oldest success at the front, where the eviction below takes it.
    std::erase_if(entries_, [&](const Entry& entry) {
        return entry.address == address || entry.since + kLifetime <= now;
    });
    if (entries_.size() >= kCapacity) {
        entries_.erase(entries_.begin());
    }
    entries_.push_back(Entry{std::string(address), now});
}

void TrustedAddresses::Remove(std::string_view address) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.address == address; });
}

}  // namespace kelomira::camera
