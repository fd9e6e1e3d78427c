#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace kelomira {

// The object ids one camera handed out for its three services.
struct ServiceIds {
    uint32_t keloMiraControl = 0;
    uint32_t configManager = 0;
    uint32_t ptz = 0;
};

// The process-wide holder of the login handle used for the factory requests and of the object ids the
// camera handed out for its three services. Created on first use, never deleted.
//
// Each camera picks its own ids, so a host with panels for several cameras needs each panel's requests to
// carry its own camera's ids: the registry also keeps the ids fetched on each of the most recent logins.
class CServiceRegistry {
public:
    // How many logins keep their own ids; a panel's login is among them as long as fewer panels than this
    // logged in after it.
    static constexpr std::size_t kRememberedLogins = 64;

    static CServiceRegistry& Instance();

    // Stores the handle and fetches the three ids; returns the result of the last fetch (the PTZ id).
    bool Init(int loginHandle);

    // The latest Init's ids.
    uint32_t GetKeloMiraControlId() const { return keloMiraControlId_; }
    uint32_t GetConfigManagerId() const { return configManagerId_; }
    uint32_t GetPtzId() const { return ptzId_; }
    int LoginHandle() const { return loginHandle_; }

    // The ids fetched on loginHandle, or the latest Init's when that login has none of its own. Safe from any
    // thread.
    ServiceIds IdsFor(int loginHandle) const;

    virtual ~CServiceRegistry() = default;

private:
    struct LoginIds {
        int loginHandle;
        ServiceIds ids;
    };

    CServiceRegistry() = default;

    // A failed request or parse leaves the id it held before.
    bool FetchObjectId(const char* request, std::atomic<uint32_t>& target);
    ServiceIds LatestIds() const;

    int loginHandle_ = 0;
    // Read by the progress poll on its own thread.
    std::atomic<uint32_t> keloMiraControlId_{0};
    std::atomic<uint32_t> configManagerId_{0};
    std::atomic<uint32_t> ptzId_{0};

    mutable std::mutex loginsMutex_;
    std::deque<LoginIds> logins_;  // the most recent first
};

}  // namespace kelomira
