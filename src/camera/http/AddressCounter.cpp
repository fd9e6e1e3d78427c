/*
 * Caps the open connections per address under one mutex. Admit counts a connection and returns a
 * slot, whose destructor calls Release, so the counter must outlive its slots.
 */
#include "http/AddressCounter.h"

#include <utility>

namespace kelomira::camera {

AddressCounter::Slot::Slot(AddressCounter* counter, std::string address)
    : counter_(counter), address_(std::move(address)) {}

// The slot moved from loses its counter, so the place is given back once.
AddressCounter::Slot::Slot(Slot&& other) noexcept
    : counter_(std::exchange(other.counter_, nullptr)), address_(std::move(other.address_)) {}

AddressCounter::Slot::~Slot() {
    if (counter_ != nullptr) {
        counter_->Release(address_);
    }
}

std::optional<AddressCounter::Slot> AddressCounter::Admit(const std::string& address) {
    std::lock_guard lock(mutex_);
    int& open = open_[address];
    if (open >= perAddress_) {
        return std::nullopt;
    }
    ++open;
    return Slot(this, address);
}

int AddressCounter::Count(const std::string& address) const {
    std::lock_guard lock(mutex_);
    auto found = open_.find(address);
    return found != open_.end() ? found->second : 0;
}

void AddressCounter::Release(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto found = open_.find(address);
    // Dropping the entry at zero keeps the map from growing with each address ever seen.
    if (found != open_.end() && --found->second <= 0) {
        open_.erase(found);
    }
}

}  // namespace kelomira::camera
