#ifndef KELOMIRA_CAMERA_SERVICES_CAMERA_SERVICES_H
#define KELOMIRA_CAMERA_SERVICES_CAMERA_SERVICES_H

#include <cstdint>
#include <functional>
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
    // Takes the camera's setup after a preset change: called one change at a time, outside the model's
    // lock, and never with an older setup after a newer one.
    using PresetKeeper = std::function<void(const CameraSetup& setup)>;

    explicit CameraServices(CameraSetup setup, ServiceObjectIds ids = ServiceObjectIds::Random());
    CameraServices(const CameraServices&) = delete;
    CameraServices& operator=(const CameraServices&) = delete;

    // The handlers keep a pointer to this object: it must outlive the router's use of them.
    void Register(RpcRouter& router);
    // Where preset changes go beyond memory; set before the camera serves.
    void KeepPresetsWith(PresetKeeper keeper) { keeper_ = std::move(keeper); }

    const ServiceObjectIds& Ids() const { return ids_; }
    // Where the camera looks at this moment, in motion or standing.
    PtzPosition PositionNow();

    // The same camera for its other faces (ONVIF), under the same lock as the JSON-RPC methods.
    PtzModel::Status StatusNow();
    // A copy: the presets change at run time.
    CameraSetup Setup() const;
    std::optional<int32_t> RunningTourId();
    // False, changing nothing, when target lies outside the limits.
    bool MoveTo(const PtzPosition& target);
    bool GotoPreset(int32_t number);
    PtzModel::TourCommand StartTour(int32_t tourId);
    PtzModel::TourCommand StopTour(int32_t tourId);
    void Halt();
    // At the given top speeds (PtzModel::MoveTo); false, changing nothing, when target lies outside the
    // limits.
    bool MoveTo(const PtzPosition& target, const PtzSpeeds& speeds);
    // PtzModel::MoveContinuously, from now.
    void TurnContinuously(const PtzVelocity& speed, PtzModel::Clock::duration timeout);
    void HaltAxes(bool panTilt, bool zoom);

    // Preset and tour editing for the other faces, through the same model and the same keeper as
    // ptz.setPreset and its kin.
    enum class PresetEdit { Done, NoSuchPreset, PresetInTour, TooManyPresets, NameTaken, Moving };
    struct PresetSave {
        int32_t number = 0;  // 0: a new preset under the first free number
        std::optional<std::string>
            name;  // none: an existing preset keeps its name, a new one is "Preset <n>"
        bool refuseWhileMoving = false;
    };
    // Saves the position of this moment; a name must be a preset name no other preset has. *saved gets the
    // preset's number when done.
    PresetEdit SavePresetHere(PresetSave save, int32_t* saved);
    PresetEdit RemovePreset(int32_t number);
    PtzModel::TourEdit AddTour(std::string name, int32_t* tourId);
    PtzModel::TourEdit ReplaceTour(int32_t tourId, Tour tour);
    PtzModel::TourEdit RemoveTour(int32_t tourId);

private:
    // ptz
    RpcReply GetStatus(const RpcCall& call);
    RpcReply GetPresets(const RpcCall& call);
    RpcReply MoveAbsolutely(const RpcCall& call);
    RpcReply Start(const RpcCall& call);
    RpcReply MoveContinuously(const RpcCall& call);
    RpcReply Stop(const RpcCall& call);
    RpcReply SetPreset(const RpcCall& call);
    RpcReply RenamePreset(const RpcCall& call);
    RpcReply DeletePreset(const RpcCall& call);
    // The reply to a preset command; a done one goes to the keeper.
    RpcReply PresetReply(PtzModel::PresetCommand result, int32_t index, std::unique_lock<std::mutex>& lock);
    // Hands a done preset change to the keeper; unlocks lock.
    void KeepPresets(std::unique_lock<std::mutex>& lock);
    // The same for a tour edit that is done; unlocks lock.
    PtzModel::TourEdit KeepTours(PtzModel::TourEdit result, std::unique_lock<std::mutex>& lock);
    // configManager
    RpcReply GetConfig(const RpcCall& call);
    // keloMiraControl
    RpcReply GetKeloMiraPoints(const RpcCall& call);
    RpcReply GetPtzCoordinate(const RpcCall& call);

    const ServiceObjectIds ids_;
    mutable std::mutex mutex_;
    PtzModel model_;
    uint64_t presetVersion_ = 0;  // counts preset changes, under mutex_

    std::mutex keeperMutex_;  // one keeper call at a time, without holding up the model
    PresetKeeper keeper_;
    uint64_t keptVersion_ = 0;
};

// "getKeloMiraPoints" and "getPtzCoordinate" for a camera with these limits, through the projection.
RpcReply PositionsToBoxes(const RpcCall& call, const PtzLimits& limits);
RpcReply BoxesToPositions(const RpcCall& call, const PtzLimits& limits);

}  // namespace kelomira::camera

#endif
