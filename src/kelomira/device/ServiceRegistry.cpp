/*
 * Asks a camera for the object ids of its three services after login and remembers them per login
 * handle. Init fetches into the three atomics, which hold the latest ids, then copies them to the
 * front of the login list; IdsFor searches that list and falls back to the atomics. The mutex
 * guards the list alone.
 */
#include "device/ServiceRegistry.h"

#include "KeloMira.h"
#include "platform/DebugOutput.h"

#include <Morvane.h>

#include <algorithm>
#include <memory>
#include <new>

namespace kelomira {

namespace {

constexpr int kFactoryReplyCapacity = 5120;

}  // namespace

CServiceRegistry& CServiceRegistry::Instance() {
    static CServiceRegistry registry;
    return registry;
}

bool CServiceRegistry::Init(int loginHandle) {
    loginHandle_ = loginHandle;
    FetchObjectId(R"({"method" : "keloMiraControl.factory.instance", "params" : {"channel":0}})",
                  keloMiraControlId_);
    FetchObjectId(R"({"method" : "configManager.factory.instance", "params" : null})", configManagerId_);
    const bool fetched =
        FetchObjectId(R"({"method" : "ptz.factory.instance", "params" : {"channel":0}})", ptzId_);

    // Taken only after the three requests, so IdsFor on another thread never waits for the
    // network.
    std::lock_guard lock(loginsMutex_);
    // Keeps one entry per handle: a repeated Init replaces the ids and moves the login to the
    // front.
    std::erase_if(logins_, [loginHandle](const LoginIds& each) { return each.loginHandle == loginHandle; });
    logins_.push_front({loginHandle, LatestIds()});
    if (logins_.size() > kRememberedLogins)
        logins_.pop_back();
    return fetched;
}

ServiceIds CServiceRegistry::IdsFor(int loginHandle) const {
    std::lock_guard lock(loginsMutex_);
    const auto found = std::find_if(logins_.begin(), logins_.end(), [loginHandle](const LoginIds& each) {
        return each.loginHandle == loginHandle;
    });
    return found != logins_.end() ? found->ids : LatestIds();
}

ServiceIds CServiceRegistry::LatestIds() const {
    return {keloMiraControlId_.load(), configManagerId_.load(), ptzId_.load()};
}

bool CServiceRegistry::FetchObjectId(const char* request, std::atomic<uint32_t>& target) {
    std::unique_ptr<char[]> reply(new (std::nothrow) char[kFactoryReplyCapacity]());
    if (!reply)
        return false;
    if (CLIENT_SyncRequest(loginHandle_, request, reply.get(), kFactoryReplyCapacity) != 0) {
        // Starts from the id already held, so a parse that writes nothing stores the same value
        // back.
        uint32_t id = target.load();
        int used = 0;
        if (QRX_CLIENT_ParseData("getInstanceID", reply.get(), &id, sizeof id, &used) == 0)
            DebugOutput("QRX_CLIENT_ParseData  PTZ_GET_INSTANCE_ID failed!\n");
        target.store(id);
    }
    // True says that a non-zero id is held, which may come from an earlier Init, not that this
    // request succeeded.
    return target.load() != 0;
}

}  // namespace kelomira
