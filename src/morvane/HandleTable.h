#ifndef MORVANE_HANDLE_TABLE_H
#define MORVANE_HANDLE_TABLE_H

#include <map>
#include <memory>
#include <mutex>

#include "Session.h"

namespace morvane {

// The process's login handles. Handles count up from 1 and are never handed out twice; a caller holds its
// session by shared ownership, so a logout on another thread never pulls it away mid-request.
class HandleTable {
public:
    static HandleTable& Instance();

    // 0 when the handle space is used up.
    int Add(std::shared_ptr<Session> session);
    std::shared_ptr<Session> Find(int handle) const;
    std::shared_ptr<Session> Remove(int handle);

private:
    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<Session>> sessions_;
    int lastHandle_ = 0;
};

}  // namespace morvane

#endif
