/*
 * Turns the JSON params of a call into typed commands, or into the words that explain a refusal.
 * The readers share one pattern: FindParam fetches a member, its type and range are checked, and
 * the first fault fills *problem and yields nullopt, which a caller can pass on through
 * InvalidParams. *problem is written only on failure and is dereferenced unchecked, so it must not
 * be null. Nothing here moves the camera or looks at its limits.
 */
#include "services/ServiceRequests.h"

#include "services/JsonValues.h"
#include "services/PresetName.h"

namespace kelomira::camera {

using nlohmann::json;

const json* FindParam(const RpcCall& call, std::string_view name) {
    if (!call.params.is_object()) {
        return nullptr;
    }
    // The pointer returned leads into call.params itself, so it is good only while the call lives
    // and its params stay unchanged.
    auto found = call.params.find(name);
    return found != call.params.end() ? &*found : nullptr;
}

RpcReply InvalidParams(std::string message) {
    return RpcReply::Error(RpcInvalidParams, std::move(message));
}

std::optional<StartCommand> ReadStartCommand(const RpcCall& call, std::string* problem) {
    const json* code = FindParam(call, "code");
    const json* arg1 = FindParam(call, "arg1");
    if (code == nullptr || !code->is_string()) {
        *problem = "\"code\" must be a string";
        return std::nullopt;
    }
    // The test asks whether ReadInt32 yields a value, not whether that value is nonzero, so an
    // arg1 of 0 passes.
    if (arg1 == nullptr || !ReadInt32(*arg1)) {
        *problem = "\"arg1\" must be an integer";
        return std::nullopt;
    }
    // These two are checked for type and then dropped; StartCommand carries only code and arg1.
    for (const char* name : {"arg2", "arg3"}) {
        if (const json* arg = FindParam(call, name); arg != nullptr && !ReadInt32(*arg)) {
            *problem = std::string("\"") + name + "\" must be an integer";
            return std::nullopt;
        }
    }
    // An empty optional also compares unequal to 0, so a channel such as "0" in quotes gets the
    // same refusal as channel 1.
    if (const json* channel = FindParam(call, "channel"); channel != nullptr && ReadInt32(*channel) != 0) {
        *problem = "The camera has only channel 0";
        return std::nullopt;
    }
    return StartCommand{code->get<std::string>(), *ReadInt32(*arg1)};
}

int32_t TourIndex(int32_t arg1) {
    // An arg1 of 1 gives index 0 and 3 gives 2; 0 and negative values give -1. Subtracting only
    // from positive numbers also rules out overflow at the lowest int32_t.
    return arg1 > 0 ? arg1 - 1 : -1;
}

std::optional<PtzPosition> ReadMoveTarget(const RpcCall& call, std::string* problem) {
    const json* position = FindParam(call, "position");
    std::optional<PtzPosition> target = position != nullptr ? ReadPosition(*position) : std::nullopt;
    if (!target) {
        *problem = "\"position\" must be three numbers [pan, tilt, zoom]";
        return std::nullopt;
    }
    if (const json* speed = FindParam(call, "speed"); speed != nullptr && !speed->is_null()) {
        *problem = "\"speed\" must be null: the camera moves at its own speeds";
        return std::nullopt;
    }
    return target;
}

std::optional<ContinuousMove> ReadContinuousMove(const RpcCall& call, std::string* problem) {
    const json* speed = FindParam(call, "speed");
    // PtzPosition serves here merely as a holder of three numbers. They are signed speeds, so
    // PtzLimits does not apply to them.
    const std::optional<PtzPosition> speeds = speed != nullptr ? ReadPosition(*speed) : std::nullopt;
    if (!speeds) {
        *problem = "\"speed\" must be three numbers [pan, tilt, zoom]";
        return std::nullopt;
    }
    ContinuousMove move{{speeds->pan, speeds->tilt, speeds->zoom}};
    // An absent or null timeout skips this block and leaves the default of 1000 ms that
    // ContinuousMove starts with.
    if (const json* timeout = FindParam(call, "timeoutMs"); timeout != nullptr && !timeout->is_null()) {
        const std::optional<int32_t> ms = ReadInt32(*timeout);
        if (!ms || *ms < 1 || *ms > kMaxContinuousTimeoutMs) {
            *problem =
                "\"timeoutMs\" must be an integer from 1 to " + std::to_string(kMaxContinuousTimeoutMs);
            return std::nullopt;
        }
        move.timeoutMs = *ms;
    }
    return move;
}

std::optional<int32_t> ReadPresetIndex(const RpcCall& call, std::string* problem) {
    const json* index = FindParam(call, "index");
    const std::optional<int32_t> number = index != nullptr ? ReadInt32(*index) : std::nullopt;
    if (!number || *number < 1) {
        *problem = "\"index\" must be a preset number, an integer of at least 1";
        return std::nullopt;
    }
    return number;
}

std::optional<PresetChange> ReadPresetChange(const RpcCall& call, std::string* problem) {
    // The index is read first, so when both members are wrong the caller hears about the index.
    // ReadPresetIndex has already filled *problem by then.
    const std::optional<int32_t> index = ReadPresetIndex(call, problem);
    if (!index) {
        return std::nullopt;
    }
    const json* name = FindParam(call, "name");
    if (name == nullptr || !name->is_string() || !IsPresetName(name->get_ref<const std::string&>())) {
        *problem = "\"name\" must be 1 to " + std::to_string(kMaxPresetNameBytes) +
                   " bytes of UTF-8 without control characters";
        return std::nullopt;
    }
    return PresetChange{*index, name->get<std::string>()};
}

void RegisterFactory(RpcRouter& router, const std::string& service, uint32_t objectId) {
    // The handler outlives this call, so objectId is captured by value.
    router.Register(service + ".factory.instance", [objectId](const RpcCall& call) {
        if (const json* channel = FindParam(call, "channel");
            channel != nullptr && ReadInt32(*channel) != 0) {
            return InvalidParams("The camera has only channel 0");
        }
        return RpcReply::Result(objectId);
    });
}

}  // namespace kelomira::camera
