#include "CameraServices.h"

#include "JsonValues.h"
#include "RpcErrors.h"

namespace kelomira::camera {

using nlohmann::json;

const json* FindParam(const RpcCall& call, std::string_view name) {
    if (!call.params.is_object()) {
        return nullptr;
    }
    auto found = call.params.find(name);
    return found != call.params.end() ? &*found : nullptr;
}

RpcReply InvalidParams(std::string message) {
    return RpcReply::Error(RpcInvalidParams, std::move(message));
}

CameraServices::CameraServices(CameraSetup setup, ServiceObjectIds ids)
    : ids_(ids), model_(std::move(setup), PtzModel::Clock::now()) {}

PtzPosition CameraServices::PositionNow() {
    std::lock_guard lock(mutex_);
    return model_.StatusAt(PtzModel::Clock::now()).position;
}

PtzModel::Status CameraServices::StatusNow() {
    std::lock_guard lock(mutex_);
    return model_.StatusAt(PtzModel::Clock::now());
}

std::optional<int32_t> CameraServices::RunningTourId() {
    std::lock_guard lock(mutex_);
    model_.StatusAt(PtzModel::Clock::now());
    return model_.RunningTourId();
}

bool CameraServices::MoveTo(const PtzPosition& target) {
    std::lock_guard lock(mutex_);
    if (!model_.Setup().limits.Accepts(target)) {
        return false;
    }
    model_.MoveTo(target, PtzModel::Clock::now());
    return true;
}

bool CameraServices::GotoPreset(int32_t number) {
    std::lock_guard lock(mutex_);
    return model_.GotoPreset(number, PtzModel::Clock::now());
}

PtzModel::TourCommand CameraServices::StartTour(int32_t tourId) {
    std::lock_guard lock(mutex_);
    return model_.StartTour(tourId, PtzModel::Clock::now());
}

PtzModel::TourCommand CameraServices::StopTour(int32_t tourId) {
    std::lock_guard lock(mutex_);
    return model_.StopTour(tourId, PtzModel::Clock::now());
}

void CameraServices::Halt() {
    std::lock_guard lock(mutex_);
    model_.Halt(PtzModel::Clock::now());
}

void CameraServices::Register(RpcRouter& router) {
    RegisterFactory(router, "keloMiraControl", ids_.keloMiraControl);
    RegisterFactory(router, "configManager", ids_.configManager);
    RegisterFactory(router, "ptz", ids_.ptz);
    RegisterAddressed(router, "ptz.getStatus", ids_.ptz, &CameraServices::GetStatus);
    RegisterAddressed(router, "ptz.getPresets", ids_.ptz, &CameraServices::GetPresets);
    RegisterAddressed(router, "ptz.moveAbsolutely", ids_.ptz, &CameraServices::MoveAbsolutely);
    RegisterAddressed(router, "ptz.start", ids_.ptz, &CameraServices::Start);
    RegisterAddressed(router, "configManager.getConfig", ids_.configManager, &CameraServices::GetConfig);
    RegisterAddressed(router, "keloMiraControl.getKeloMiraPoints", ids_.keloMiraControl,
                      &CameraServices::GetKeloMiraPoints);
    RegisterAddressed(router, "keloMiraControl.getPtzCoordinate", ids_.keloMiraControl,
                      &CameraServices::GetPtzCoordinate);
}

void CameraServices::RegisterAddressed(RpcRouter& router, std::string method, uint32_t objectId,
                                       Method handler) {
    router.Register(std::move(method), [this, objectId, handler](const RpcCall& call) {
        if (!call.objectId || *call.objectId != objectId) {
            return RpcReply::Error(RpcUnknownObject, "Unknown object");
        }
        return (this->*handler)(call);
    });
}

void CameraServices::RegisterFactory(RpcRouter& router, std::string service, uint32_t objectId) {
    router.Register(service + ".factory.instance", [objectId](const RpcCall& call) {
        // The camera has one channel: 0, or none named.
        if (const json* channel = FindParam(call, "channel");
            channel != nullptr && ReadInt32(*channel) != 0) {
            return InvalidParams("The camera has only channel 0");
        }
        return RpcReply::Result(objectId);
    });
}

}  // namespace kelomira::camera
