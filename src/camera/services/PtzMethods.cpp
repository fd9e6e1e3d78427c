// The "ptz" service: status, presets, absolute and continuous moves, and the preset and tour commands.
#include <chrono>
#include <optional>

#include "services/CameraServices.h"
#include "services/JsonValues.h"
#include "services/ServiceRequests.h"

namespace kelomira::camera {

using nlohmann::json;

namespace {

// Messages carry arg1, the number the client sent, not the index the model was asked for. The
// return after the switch answers a result that matches no case.
RpcReply TourReply(PtzModel::TourCommand result, int32_t arg1) {
    switch (result) {
        case PtzModel::TourCommand::Done:
            return RpcReply::Result();
        case PtzModel::TourCommand::NoSuchTour:
            return InvalidParams("No tour " + std::to_string(arg1));
        case PtzModel::TourCommand::TourWithoutPoints:
            return InvalidParams("Tour " + std::to_string(arg1) + " has no points");
    }
    return InvalidParams("No tour " + std::to_string(arg1));
}

}  // namespace

// Even this query takes the lock for a change: StatusAt first moves a running tour on to its
// present leg.
RpcReply CameraServices::GetStatus(const RpcCall&) {
    std::lock_guard lock(mutex_);
    const PtzModel::Status status = model_.StatusAt(PtzModel::Clock::now());
    return RpcReply::Result(
        true,
        {{"status",
          {{"MoveStatus", status.moving ? "Moving" : "Idle"}, {"Position", PositionJson(status.position)}}}});
}

// Setup() hands out a reference into the model, so the lock is held until the last name has been
// copied. Presets come in the list's own order.
RpcReply CameraServices::GetPresets(const RpcCall&) {
    std::lock_guard lock(mutex_);
    json presets = json::array();
    for (const Preset& preset : model_.Setup().presets) {
        presets.push_back({{"Index", preset.number}, {"Name", preset.name}});
    }
    return RpcReply::Result(true, {{"presets", std::move(presets)}});
}

RpcReply CameraServices::MoveAbsolutely(const RpcCall& call) {
    std::string problem;
    const std::optional<PtzPosition> target = ReadMoveTarget(call, &problem);
    if (!target) {
        return InvalidParams(problem);
    }
    std::lock_guard lock(mutex_);
    // MoveTo takes its target unchecked, so the limits are enforced here, under the same lock as
    // the move.
    if (!model_.Setup().limits.Accepts(*target)) {
        return InvalidParams("The position lies outside the camera's limits");
    }
    model_.MoveTo(*target, PtzModel::Clock::now());
    return RpcReply::Result();
}

RpcReply CameraServices::Start(const RpcCall& call) {
    std::string problem;
    std::optional<StartCommand> command = ReadStartCommand(call, &problem);
    if (!command) {
        return InvalidParams(problem);
    }
    std::lock_guard lock(mutex_);
    // Read once the lock is held, so the model gets its times in the order of its calls, and
    // waiting for the lock does not count as motion.
    const auto now = PtzModel::Clock::now();
    // A preset is looked up by arg1 as it stands; the tour codes below go through TourIndex first.
    if (command->code == "GotoPreset") {
        return model_.GotoPreset(command->arg1, now)
                   ? RpcReply::Result()
                   : InvalidParams("No preset " + std::to_string(command->arg1));
    }
    const int32_t tourId = TourIndex(command->arg1);
    if (command->code == "StartTour") {
        return TourReply(model_.StartTour(tourId, now), command->arg1);
    }
    if (command->code == "StopTour") {
        return TourReply(model_.StopTour(tourId, now), command->arg1);
    }
    // Reached only after the known codes have been compared, so nothing in the model has changed.
    return InvalidParams("Unknown code \"" + command->code + "\" (GotoPreset, StartTour, StopTour)");
}

RpcReply CameraServices::MoveContinuously(const RpcCall& call) {
    std::string problem;
    const std::optional<ContinuousMove> move = ReadContinuousMove(call, &problem);
    if (!move) {
        return InvalidParams(problem);
    }
    std::lock_guard lock(mutex_);
    // Speeds need no check here: the model clamps each axis to the camera's own maximum. The
    // time-out counts from this moment, and a further call replaces the move and its time-out.
    model_.MoveContinuously(move->speed, std::chrono::milliseconds(move->timeoutMs), PtzModel::Clock::now());
    return RpcReply::Result();
}

// Halt ends whatever is going on, a tour included. Stopping a camera that already stands succeeds
// too.
RpcReply CameraServices::Stop(const RpcCall&) {
    std::lock_guard lock(mutex_);
    model_.Halt(PtzModel::Clock::now());
    return RpcReply::Result();
}

}  // namespace kelomira::camera
