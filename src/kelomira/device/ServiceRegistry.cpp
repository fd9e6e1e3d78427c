#include "device/ServiceRegistry.h"

#include "KeloMira.h"
#include "platform/DebugOutput.h"

#include <Morvane.h>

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
    return FetchObjectId(R"({"method" : "ptz.factory.instance", "params" : {"channel":0}})", ptzId_);
}

bool CServiceRegistry::FetchObjectId(const char* request, std::atomic<uint32_t>& target) {
    std::unique_ptr<char[]> reply(new (std::nothrow) char[kFactoryReplyCapacity]());
    if (!reply)
        return false;
    if (CLIENT_SyncRequest(loginHandle_, request, reply.get(), kFactoryReplyCapacity) != 0) {
        uint32_t id = target.load();
        int used = 0;
        if (QRX_CLIENT_ParseData("getInstanceID", reply.get(), &id, sizeof id, &used) == 0)
            DebugOutput("QRX_CLIENT_ParseData  PTZ_GET_INSTANCE_ID failed!\n");
        target.store(id);
    }
    return target.load() != 0;
}

}  // namespace kelomira
