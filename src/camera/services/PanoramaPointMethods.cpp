// "keloMiraControl": camera positions to boxes on the panorama and back, through the one projection.
#include <optional>
#include <vector>

#include "services/CameraServices.h"
#include "services/JsonValues.h"
#include "services/Projection.h"
#include "services/ServiceRequests.h"

namespace kelomira::camera {

using nlohmann::json;

namespace {

// Reads every element's member with read; nullopt with *problem naming the first bad point.
template <typename Value, typename ReadValue>
std::optional<std::vector<Value>> ReadPoints(const RpcCall& call, const char* member, ReadValue read,
                                             std::string* problem) {
    // One bad point refuses the whole request, and the message gives its index counted from 0. An
    // empty array is valid and gives an empty list.
    const json* points = FindParam(call, "points");
    if (points == nullptr || !points->is_array()) {
        *problem = "\"points\" must be an array";
        return std::nullopt;
    }
    std::vector<Value> values;
    for (std::size_t i = 0; i < points->size(); ++i) {
        const json& point = (*points)[i];
        std::optional<Value> value;
        // contains must come before the lookup, since operator[] on a const object is undefined
        // for an absent key. An absent member and one that read refuses both leave value empty and
        // share one message.
        if (point.is_object() && point.contains(member)) {
            value = read(point[member]);
        }
        if (!value) {
            *problem = "point " + std::to_string(i) + " has no valid \"" + member + "\"";
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

}  // namespace

// Works in two passes: every point is read before any is tested against the limits. A malformed
// point 5 is therefore reported ahead of a point 0 that lies outside them.
RpcReply PositionsToBoxes(const RpcCall& call, const PtzLimits& limits) {
    std::string problem;
    std::optional<std::vector<PtzPosition>> positions = ReadPoints<PtzPosition>(
        call, "position", [](const json& value) { return ReadPosition(value); }, &problem);
    if (!positions) {
        return InvalidParams(problem);
    }
    // Started as an array so that a request with no points is answered with [] and not null.
    json points = json::array();
    for (std::size_t i = 0; i < positions->size(); ++i) {
        if (!limits.Accepts((*positions)[i])) {
            return InvalidParams("point " + std::to_string(i) + " lies outside the camera's limits");
        }
        // Boxes are added in the order of the request, so a client can match them to its positions
        // by index.
        points.push_back({{"rect", BoxJson(PositionToBox((*positions)[i], limits))}});
    }
    return RpcReply::Result(true, {{"points", std::move(points)}});
}

// The way back from boxes, replying in request order as well. Boxes are checked for shape alone;
// the limits are passed on to the projection.
RpcReply BoxesToPositions(const RpcCall& call, const PtzLimits& limits) {
    std::string problem;
    std::optional<std::vector<PanoramaBox>> boxes = ReadPoints<PanoramaBox>(
        call, "rect", [](const json& value) { return ReadBox(value); }, &problem);
    if (!boxes) {
        return InvalidParams(problem);
    }
    json points = json::array();
    for (const PanoramaBox& box : *boxes) {
        points.push_back({{"position", PositionJson(BoxToPosition(box, limits))}});
    }
    return RpcReply::Result(true, {{"points", std::move(points)}});
}

RpcReply CameraServices::GetKeloMiraPoints(const RpcCall& call) {
    // The lambda returns a copy of the limits and its lock ends with it, so projecting a long list
    // does not hold up the model. The whole list is worked out with that one copy.
    const PtzLimits limits = [this] {
        std::lock_guard lock(mutex_);
        return model_.Setup().limits;
    }();
    return PositionsToBoxes(call, limits);
}

RpcReply CameraServices::GetPtzCoordinate(const RpcCall& call) {
    // Locked only for the copy, for the same reason as in GetKeloMiraPoints; reading and
    // projecting the boxes needs nothing else from the model.
    const PtzLimits limits = [this] {
        std::lock_guard lock(mutex_);
        return model_.Setup().limits;
    }();
    return BoxesToPositions(call, limits);
}

}  // namespace kelomira::camera
