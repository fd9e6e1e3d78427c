// The "configManager" service: the stored preset, tour and movement configuration.
#include "services/CameraServices.h"
#include "services/ServiceRequests.h"
#include "services/SetupTables.h"

namespace kelomira::camera {

using nlohmann::json;

// Picks one of three tables by its exact, case-sensitive name and builds it from the model, so
// presets changed at run time show up in the reply.
RpcReply CameraServices::GetConfig(const RpcCall& call) {
    const json* name = FindParam(call, "name");
    if (name == nullptr || !name->is_string()) {
        return InvalidParams("\"name\" must be a string");
    }
    // Held until the reply is built, so the table reflects a single state of the model. Checking
    // the parameter needs no lock and comes first.
    std::lock_guard lock(mutex_);
    if (*name == "PtzPreset") {
        return RpcReply::Result(true, {{"table", PresetTableJson(model_.Setup().presets)}});
    }
    if (*name == "PtzTour") {
        return RpcReply::Result(true, {{"table", TourTableJson(model_.Setup().tours)}});
    }
    if (*name == "PtzMovement") {
        const MovementFunction& movement = model_.Movement();
        return RpcReply::Result(true,
                                {{"table", {{"Action", movement.action}, {"Number", movement.number}}}});
    }
    // The type check above guarantees a string here, so get cannot throw for a wrong type.
    return InvalidParams("Unknown configuration \"" + name->get<std::string>() +
                         "\" (PtzPreset, PtzTour, PtzMovement)");
}

}  // namespace kelomira::camera
