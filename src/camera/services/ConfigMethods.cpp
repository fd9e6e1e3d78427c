// The "configManager" service: the stored preset, tour and movement configuration.
#include "services/CameraServices.h"
#include "services/JsonValues.h"
#include "services/ServiceRequests.h"

namespace kelomira::camera {

using nlohmann::json;

RpcReply CameraServices::GetConfig(const RpcCall& call) {
    const json* name = FindParam(call, "name");
    if (name == nullptr || !name->is_string()) {
        return InvalidParams("\"name\" must be a string");
    }
    std::lock_guard lock(mutex_);
    if (*name == "PtzPreset") {
        return RpcReply::Result(true, {{"table", PresetTable()}});
    }
    if (*name == "PtzTour") {
        return RpcReply::Result(true, {{"table", TourTable()}});
    }
    if (*name == "PtzMovement") {
        const MovementFunction& movement = model_.Movement();
        return RpcReply::Result(true,
                                {{"table", {{"Action", movement.action}, {"Number", movement.number}}}});
    }
    return InvalidParams("Unknown configuration \"" + name->get<std::string>() +
                         "\" (PtzPreset, PtzTour, PtzMovement)");
}

json CameraServices::PresetTable() const {
    json table = json::array();
    for (const Preset& preset : model_.Setup().presets) {
        table.push_back({{"Index", preset.number},
                         {"Name", preset.name},
                         {"Enable", preset.enabled},
                         {"Position", PositionJson(preset.position)}});
    }
    return table;
}

json CameraServices::TourTable() const {
    json table = json::array();
    for (const Tour& tour : model_.Setup().tours) {
        json points = json::array();
        for (const TourPoint& point : tour.points) {
            points.push_back(
                {{"PresetIndex", point.presetIndex}, {"Duration", point.duration}, {"Speed", point.speed}});
        }
        table.push_back({{"Name", tour.name}, {"Enable", tour.enabled}, {"Presets", std::move(points)}});
    }
    return table;
}

}  // namespace kelomira::camera
