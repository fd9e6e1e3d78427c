#ifndef KELOMIRA_CAMERA_SERVICES_SERVICE_REQUESTS_H
#define KELOMIRA_CAMERA_SERVICES_SERVICE_REQUESTS_H

// The protocol's requests as every camera backend reads them, so that the simulated camera and the ONVIF
// bridge refuse the same malformed requests with the same words.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "rpc/RpcErrors.h"
#include "rpc/RpcRouter.h"
#include "services/PtzTypes.h"

namespace kelomira::camera {

// The member name of params, or null when params is no object or lacks it.
const nlohmann::json* FindParam(const RpcCall& call, std::string_view name);
RpcReply InvalidParams(std::string message);

struct StartCommand {
    std::string code;
    int32_t arg1 = 0;
};

// ptz.start: {"channel": 0, "code": "...", "arg1": N, "arg2": 0, "arg3": 0}. code and arg1 are needed; the
// others, when present, must be integers, and the camera has only channel 0.
std::optional<StartCommand> ReadStartCommand(const RpcCall& call, std::string* problem);

// Tours go by their place in the tour table, counted from 1 in arg1; -1 for no place at all.
int32_t TourIndex(int32_t arg1);

// ptz.moveAbsolutely: "position" three numbers, "speed" null or absent. Not checked against any limits.
std::optional<PtzPosition> ReadMoveTarget(const RpcCall& call, std::string* problem);

inline constexpr int32_t kDefaultContinuousTimeoutMs = 1000;
inline constexpr int32_t kMaxContinuousTimeoutMs = 10000;

struct ContinuousMove {
    PtzVelocity speed;
    int32_t timeoutMs = kDefaultContinuousTimeoutMs;
};

// ptz.moveContinuously: "speed" three numbers [pan, tilt, zoom], "timeoutMs" an integer from 1 to
// kMaxContinuousTimeoutMs, absent or null for the default. Speeds are not checked against any maximum.
std::optional<ContinuousMove> ReadContinuousMove(const RpcCall& call, std::string* problem);

struct PresetChange {
    int32_t index = 1;
    std::string name;
};

// ptz.setPreset, ptz.renamePreset: "index" (ReadPresetIndex) and "name" (IsPresetName).
std::optional<PresetChange> ReadPresetChange(const RpcCall& call, std::string* problem);
// "index": a preset number, an integer from 1 to 2147483647.
std::optional<int32_t> ReadPresetIndex(const RpcCall& call, std::string* problem);

// "<service>.factory.instance", answering objectId for channel 0 or none named.
void RegisterFactory(RpcRouter& router, const std::string& service, uint32_t objectId);

// method answers only requests addressed to objectId; the others get "Unknown object".
template <typename Owner>
void RegisterAddressed(RpcRouter& router, std::string method, uint32_t objectId, Owner* owner,
                       RpcReply (Owner::*handler)(const RpcCall&)) {
    router.Register(std::move(method), [owner, objectId, handler](const RpcCall& call) {
        if (!call.objectId || *call.objectId != objectId) {
            return RpcReply::Error(RpcUnknownObject, "Unknown object");
        }
        return (owner->*handler)(call);
    });
}

}  // namespace kelomira::camera

#endif
