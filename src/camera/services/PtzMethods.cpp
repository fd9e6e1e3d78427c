// The "ptz" service: status, presets, absolute moves and the preset and tour commands.
#include <optional>

#include "CameraServices.h"
#include "JsonValues.h"

namespace kelomira::camera {

using nlohmann::json;

namespace {

struct StartCommand {
    std::string code;
    int32_t arg1 = 0;
};

// {"channel": 0, "code": "...", "arg1": N, "arg2": 0, "arg3": 0}: code and arg1 are needed; the others,
// when present, must be integers, and the camera has only channel 0.
std::optional<StartCommand> ReadStartCommand(const RpcCall& call, std::string* problem) {
    const json* code = FindParam(call, "code");
    const json* arg1 = FindParam(call, "arg1");
    if (code == nullptr || !code->is_string()) {
        *problem = "\"code\" must be a string";
        return std::nullopt;
    }
    if (arg1 == nullptr || !ReadInt32(*arg1)) {
        *problem = "\"arg1\" must be an integer";
        return std::nullopt;
    }
    for (const char* name : {"arg2", "arg3"}) {
        if (const json* arg = FindParam(call, name); arg != nullptr && !ReadInt32(*arg)) {
            *problem = std::string("\"") + name + "\" must be an integer";
            return std::nullopt;
        }
    }
    if (const json* channel = FindParam(call, "channel"); channel != nullptr && ReadInt32(*channel) != 0) {
        *problem = "The camera has only channel 0";
        return std::nullopt;
    }
    return StartCommand{code->get<std::string>(), *ReadInt32(*arg1)};
}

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

RpcReply CameraServices::GetStatus(const RpcCall&) {
    std::lock_guard lock(mutex_);
    const PtzModel::Status status = model_.StatusAt(PtzModel::Clock::now());
    return RpcReply::Result(
        true,
        {{"status",
          {{"MoveStatus", status.moving ? "Moving" : "Idle"}, {"Position", PositionJson(status.position)}}}});
}

RpcReply CameraServices::GetPresets(const RpcCall&) {
    std::lock_guard lock(mutex_);
    json presets = json::array();
    for (const Preset& preset : model_.Setup().presets) {
        presets.push_back({{"Index", preset.number}, {"Name", preset.name}});
    }
    return RpcReply::Result(true, {{"presets", std::move(presets)}});
}

RpcReply CameraServices::MoveAbsolutely(const RpcCall& call) {
    const json* position = FindParam(call, "position");
    std::optional<PtzPosition> target = position != nullptr ? ReadPosition(*position) : std::nullopt;
    if (!target) {
        return InvalidParams("\"position\" must be three numbers [pan, tilt, zoom]");
    }
    if (const json* speed = FindParam(call, "speed"); speed != nullptr && !speed->is_null()) {
        return InvalidParams("\"speed\" must be null: the camera moves at its own speeds");
    }
    std::lock_guard lock(mutex_);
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
    const auto now = PtzModel::Clock::now();
    if (command->code == "GotoPreset") {
        return model_.GotoPreset(command->arg1, now)
                   ? RpcReply::Result()
                   : InvalidParams("No preset " + std::to_string(command->arg1));
    }
    // Tours go by their place in the tour table, counted from 1 here.
    const int32_t tourId = command->arg1 > 0 ? command->arg1 - 1 : -1;
    if (command->code == "StartTour") {
        return TourReply(model_.StartTour(tourId, now), command->arg1);
    }
    if (command->code == "StopTour") {
        return TourReply(model_.StopTour(tourId, now), command->arg1);
    }
    return InvalidParams("Unknown code \"" + command->code + "\" (GotoPreset, StartTour, StopTour)");
}

}  // namespace kelomira::camera
