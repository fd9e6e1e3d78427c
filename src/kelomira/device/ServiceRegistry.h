#pragma once

#include <atomic>
#include <cstdint>

namespace kelomira {

// The process-wide holder of the login handle used for the factory requests and of the object ids the
// camera handed out for its three services. Created on first use, never deleted.
class CServiceRegistry {
public:
    static CServiceRegistry& Instance();

    // Stores the handle and fetches the three ids; returns the result of the last fetch (the PTZ id).
    bool Init(int loginHandle);

    uint32_t GetKeloMiraControlId() const { return keloMiraControlId_; }
    uint32_t GetConfigManagerId() const { return configManagerId_; }
    uint32_t GetPtzId() const { return ptzId_; }
    int LoginHandle() const { return loginHandle_; }

    virtual ~CServiceRegistry() = default;

private:
    CServiceRegistry() = default;

    // A failed request or parse leaves the id it held before.
    bool FetchObjectId(const char* request, std::atomic<uint32_t>& target);

    int loginHandle_ = 0;
    // Read by the progress poll on its own thread.
    std::atomic<uint32_t> keloMiraControlId_{0};
    std::atomic<uint32_t> configManagerId_{0};
    std::atomic<uint32_t> ptzId_{0};
};

}  // namespace kelomira
