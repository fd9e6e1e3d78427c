#ifndef KELOMIRA_CAMERA_SERVICES_CAMERA_SERVICES_H
#define KELOMIRA_CAMERA_SERVICES_CAMERA_SERVICES_H

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>

#include "rpc/RpcRouter.h"
#include "services/CameraSetup.h"
#include "services/ObjectIds.h"
#include "services/PtzModel.h"

namespace kelomira::camera {

// The camera's "keloMiraControl", "configManager" and "ptz" services over one PTZ model. Handlers may run
// on several server threads at once; one lock keeps the model consistent.
class CameraServices {
public:
    explicit CameraServices(CameraSetup setup, ServiceObjectIds ids = ServiceObjectIds::Random());
    CameraServices(const CameraServices&) = delete;
    CameraServices& operator=(const CameraServices&) = delete;

    // The handlers keep a pointer to this object: it must outlive the router's use of them.
    void Register(RpcRouter& router);

    const ServiceObjectIds& Ids() const { return ids_; }
    // Where the camera looks at this moment, in motion or standing.
    PtzPosition PositionNow();

    // The same camera for its other faces (ONVIF), under the same lock as the JSON-RPC methods.
    PtzModel::Status StatusNow();
    const CameraSetup& Setup() const { return model_.Setup(); }  // fixed from the start
    std::optional<int32_t> RunningTourId();
    // False, changing nothing, when target lies outside the limits.
    bool MoveTo(const PtzPosition& target);
    bool GotoPreset(int32_t number);
    PtzModel::TourCommand StartTour(int32_t tourId);
    PtzModel::TourCommand StopTour(int32_t tourId);
    void Halt();

private:
    // ptz
    RpcReply GetStatus(const RpcCall& call);
    RpcReply GetPresets(const RpcCall& call);
    RpcReply MoveAbsolutely(const RpcCall& call);
    RpcReply Start(const RpcCall& call);
    // configManager
    RpcReply GetConfig(const RpcCall& call);
    nlohmann::json PresetTable() const;
    nlohmann::json TourTable() const;
    // keloMiraControl
    RpcReply GetKeloMiraPoints(const RpcCall& call);
    RpcReply GetPtzCoordinate(const RpcCall& call);

    const ServiceObjectIds ids_;
    mutable std::mutex mutex_;
    PtzModel model_;
};

// "getKeloMiraPoints" and "getPtzCoordinate" for a camera with these limits, through the projection.
RpcReply PositionsToBoxes(const RpcCall& call, const PtzLimits& limits);
RpcReply BoxesToPositions(const RpcCall& call, const PtzLimits& limits);

}  // namespace kelomira::camera

#endif
