// The operator's direct controls on an ONVIF camera: continuous moves, stops, and presets saved, renamed and
// deleted. Preset numbers are places in the camera's list, as everywhere in the bridge.
#include <chrono>

#include "bridge/CameraMotion.h"
#include "bridge/OnvifCamera.h"
#include "rpc/RpcErrors.h"
#include "services/ServiceRequests.h"

namespace kelomira::camera::bridge {

using onvif::Done;
using onvif::Result;

// Raises the old signal before replacing it: the earlier move sees its own signal raised, while
// the new move starts with a clear one. It sends nothing to the camera itself and leaves movement_
// unchanged, so callers record the new movement once their request has succeeded.
std::shared_ptr<StopSignal> OnvifCamera::NewMove() {
    tourRunner_->Stop();
    std::lock_guard lock(mutex_);
    if (moveStop_) {
        moveStop_->Raise();
    }
    moveStop_ = std::make_shared<StopSignal>();
    return moveStop_;
}

RpcReply OnvifCamera::MoveContinuously(const RpcCall& call) {
    std::string problem;
    const std::optional<camera::ContinuousMove> move = ReadContinuousMove(call, &problem);
    if (!move) {
        return InvalidParams(problem);
    }
    // Ends a steered move first, as two sources of move requests would otherwise pull the camera
    // in different directions.
    NewMove();
    if (Result<Done> turned = steering_->Turn(move->speed, std::chrono::milliseconds(move->timeoutMs));
        !turned) {
        return RpcReply::Error(RpcDeviceFailure, turned.Error());
    }
    std::lock_guard lock(mutex_);
    movement_ = {"None", 0};
    return RpcReply::Result();
}

RpcReply OnvifCamera::StopMoving(const RpcCall&) {
    NewMove();
    // NewMove has already ended a tour run by the bridge, and Movement() then reports None. What
    // still reads as a tour is one the camera runs, which needs its own stop request. The result
    // is not looked at, because the general stop below is sent in either case.
    if (const MovementFunction movement = Movement(); movement.action == "Tour") {
        StopTour(movement.number);
    }
    if (Result<Done> stopped = client_->Stop(); !stopped) {
        return RpcReply::Error(RpcDeviceFailure, stopped.Error());
    }
    std::lock_guard lock(mutex_);
    movement_ = {"None", 0};
    return RpcReply::Result();
}

RpcReply OnvifCamera::SetPreset(const RpcCall& call) {
    std::string problem;
    const std::optional<PresetChange> change = ReadPresetChange(call, &problem);
    if (!change) {
        return InvalidParams(problem);
    }
    // The number is turned into a token from a list read just now. With an old list, the same
    // number could stand for another preset and overwrite it.
    Result<std::vector<onvif::DevicePreset>> presets = FreshPresets();
    if (!presets) {
        return RpcReply::Error(RpcDeviceFailure, presets.Error());
    }
    // The camera adds a new preset at the end of its list, so that is the only new number there is.
    const std::size_t count = presets->size();
    // With four presets, numbers 1 to 4 overwrite and 5 adds, while 6 is refused. The subtraction
    // below relies on ReadPresetChange giving 1 or more.
    if (static_cast<std::size_t>(change->index) > count + 1) {
        return InvalidParams("Preset numbers are places in the camera's list: a new preset is number " +
                             std::to_string(count + 1));
    }
    const std::string token = static_cast<std::size_t>(change->index) <= count
                                  ? (*presets)[change->index - 1].token
                                  : std::string();
    if (Result<std::string> saved = client_->SetPreset(change->name, token); !saved) {
        return RpcReply::Error(RpcDeviceFailure, saved.Error());
    }
    // Renews the stored list, so that GotoPreset and the tours know the new preset. The save has
    // already succeeded, so a failure here does not change the reply.
    FreshPresets();
    return RpcReply::Result();
}

RpcReply OnvifCamera::RenamePreset(const RpcCall& call) {
    std::string problem;
    const std::optional<PresetChange> change = ReadPresetChange(call, &problem);
    if (!change) {
        return InvalidParams(problem);
    }
    Result<std::vector<onvif::DevicePreset>> presets = FreshPresets();
    if (!presets) {
        return RpcReply::Error(RpcDeviceFailure, presets.Error());
    }
    if (static_cast<std::size_t>(change->index) > presets->size()) {
        return InvalidParams("No preset " + std::to_string(change->index));
    }
    const onvif::DevicePreset preset = (*presets)[change->index - 1];
    // An unchanged name ends here, before the camera is moved for nothing.
    if (preset.name == change->name) {
        return RpcReply::Result();
    }
    // ONVIF renames a preset only by saving it again, where the camera stands: so the camera goes to the
    // preset, the preset is saved there under its new name, and the camera goes back to where it stood.
    const std::shared_ptr<StopSignal> stop = NewMove();
    // Has to be read before the camera leaves, as this is the place it returns to at the end.
    Result<PtzPosition> start = CurrentPosition(*client_, mapping_);
    if (!start) {
        return RpcReply::Error(RpcDeviceFailure, start.Error());
    }
    if (Result<Done> went = client_->GotoPreset(preset.token); !went) {
        return RpcReply::Error(RpcDeviceFailure, went.Error());
    }
    {
        std::lock_guard lock(mutex_);
        // Recorded before the wait, so a PtzMovement query meanwhile shows the camera going to
        // this preset.
        movement_ = {"Preset", change->index - 1};
    }
    Result<PtzPosition> standing =
        WaitUntilStanding(*client_, mapping_, settings_.sweep.settleTimeoutMs, settings_.sweep.pollMs, *stop);
    if (!standing) {
        return RpcReply::Error(RpcDeviceFailure, "Preset " + std::to_string(change->index) +
                                                     " was not renamed: " + standing.Error());
    }
    // Saving it where the camera came to rest must not move the preset.
    if (preset.position && !steering_->Reached(mapping_.ToGeneric(*standing), *preset.position)) {
        return RpcReply::Error(
            RpcDeviceFailure, "Preset " + std::to_string(change->index) +
                                  " was not renamed: the camera does not stand at the preset's position, and "
                                  "ONVIF renames a preset only by saving it where the camera stands");
    }
    // Passing the existing token overwrites this preset under its new name instead of adding a
    // second one.
    if (Result<std::string> saved = client_->SetPreset(change->name, preset.token); !saved) {
        return RpcReply::Error(RpcDeviceFailure, saved.Error());
    }
    FreshPresets();
    // Unlike in MoveAbsolutely, the way back runs on the calling thread, so the reply can say that
    // the rename worked but the return did not.
    if (Result<Done> back = steering_->MoveTo(mapping_.ToGeneric(*start), *stop); !back) {
        return RpcReply::Error(RpcDeviceFailure,
                               "Preset " + std::to_string(change->index) +
                                   " was renamed, but the camera did not go back: " + back.Error());
    }
    std::lock_guard lock(mutex_);
    movement_ = {"None", 0};
    return RpcReply::Result();
}

RpcReply OnvifCamera::DeletePreset(const RpcCall& call) {
    std::string problem;
    const std::optional<int32_t> index = ReadPresetIndex(call, &problem);
    if (!index) {
        return InvalidParams(problem);
    }
    // Read anew for the same reason as in SetPreset: an old list could lead to the wrong preset
    // being deleted.
    Result<std::vector<onvif::DevicePreset>> presets = FreshPresets();
    if (!presets) {
        return RpcReply::Error(RpcDeviceFailure, presets.Error());
    }
    if (static_cast<std::size_t>(*index) > presets->size()) {
        return InvalidParams("No preset " + std::to_string(*index));
    }
    if (Result<Done> removed = client_->RemovePreset((*presets)[*index - 1].token); !removed) {
        return RpcReply::Error(RpcDeviceFailure, removed.Error());
    }
    // Later presets move up in the list: after number 2 of four is removed, the former number 3 is
    // number 2. The stored list has to follow, or GotoPreset would use the old places.
    FreshPresets();
    return RpcReply::Result();
}

}  // namespace kelomira::camera::bridge
