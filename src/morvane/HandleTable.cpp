/*
 * Maps login handles to shared sessions, with one mutex guarding both the map and the counter.
 */
#include "HandleTable.h"

#include <climits>

namespace morvane {

HandleTable& HandleTable::Instance() {
    static HandleTable table;
    return table;
}

int HandleTable::Add(std::shared_ptr<Session> session) {
    std::lock_guard lock(mutex_);
    // Stopping at INT_MAX avoids signed overflow and keeps old handles from coming round again.
    if (lastHandle_ == INT_MAX) {
        return 0;
    }
    ++lastHandle_;
    sessions_.emplace(lastHandle_, std::move(session));
    return lastHandle_;
}

std::shared_ptr<Session> HandleTable::Find(int handle) const {
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(handle);
    return found == sessions_.end() ? nullptr : found->second;
}

std::shared_ptr<Session> HandleTable::Remove(int handle) {
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(handle);
    if (found == sessions_.end()) {
        return nullptr;
    }
    // Moved out before the erase, so a session whose last owner is the caller is destroyed after
    // the lock is released.
    std::shared_ptr<Session> session = std::move(found->second);
    sessions_.erase(found);
    return session;
}

}  // namespace morvane
