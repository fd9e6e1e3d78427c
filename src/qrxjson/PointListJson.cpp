// PointList <-> the point lists of "getKeloMiraPoints" and "getPtzCoordinate" (packed and parsed), the
// preset list of ptz.getPresets and the "PtzPreset" configuration.
#include <algorithm>
#include <cmath>

#include "RecordCodecs.h"
#include "TextField.h"

namespace qrxjson {

namespace {

using OrderedJson = nlohmann::ordered_json;

int ClampedCount(const PointList& list) {
    return std::clamp(list.count, 0, kPointListCapacity);
}

// Members in the order the camera's examples show: object, method, params.
std::string RequestText(uint32_t objectId, const char* method, OrderedJson points) {
    OrderedJson request = OrderedJson::object();
    request["object"] = objectId;
    request["method"] = method;
    request["params"] = OrderedJson::object();
    request["params"]["points"] = std::move(points);
    return request.dump();
}

// The i-th reply point answers the i-th packed entry, so a malformed point ends the list there: compacting
// would hand a later answer to the wrong entry.
template <typename Read, typename Store>
bool ParseAlignedPoints(const Json& reply, PointList& list, const char* key, Read read, Store store) {
    const Json* points = ArrayMember(ReplyParams(reply), "points");
    if (!points) {
        return false;
    }
    int written = 0;
    bool complete = true;
    for (const Json& point : *points) {
        if (written == kPointListCapacity) {
            break;
        }
        const auto value = read(Member(point, key));
        if (!value) {
            complete = false;
            break;
        }
        store(list.entries[written], *value);
        ++written;
    }
    list.count = written;
    return complete;
}

void StorePosition(PointEntry& entry, const Position& position) {
    std::copy(position.begin(), position.end(), entry.position);
}

}  // namespace

// {"object":5,"method":"keloMiraControl.getKeloMiraPoints","params":{"points":[{"position":[120.5,10.0,1.0]}]}}
std::optional<std::string> PackPanoramaPointsRequest(const void* record) {
    const auto& list = *static_cast<const PointList*>(record);
    OrderedJson points = OrderedJson::array();
    for (int i = 0; i < ClampedCount(list); ++i) {
        const double* position = list.entries[i].position;
        // JSON has no NaN or infinity; the text would carry null instead of a position.
        if (!std::all_of(position, position + 3, [](double value) { return std::isfinite(value); })) {
            return std::nullopt;
        }
        OrderedJson point = OrderedJson::object();
        point["position"] = OrderedJson::array({position[0], position[1], position[2]});
        points.push_back(std::move(point));
    }
    return RequestText(list.objectId, "keloMiraControl.getKeloMiraPoints", std::move(points));
}

// {"result": true, "params": {"points": [{"rect": [1540, 450, 1780, 570]}]}}
bool ParsePanoramaPoints(const Json& reply, void* record) {
    return ParseAlignedPoints(reply, *static_cast<PointList*>(record), "rect", ReadRect,
                              [](PointEntry& entry, const QrxRect& box) { entry.box = box; });
}

// {"object":5,"method":"keloMiraControl.getPtzCoordinate","params":{"points":[{"rect":[1540,450,1780,570]}]}}
std::optional<std::string> PackPtzCoordinateRequest(const void* record) {
    const auto& list = *static_cast<const PointList*>(record);
    OrderedJson points = OrderedJson::array();
    for (int i = 0; i < ClampedCount(list); ++i) {
        const QrxRect& box = list.entries[i].box;
        OrderedJson point = OrderedJson::object();
        point["rect"] = OrderedJson::array({box.left, box.top, box.right, box.bottom});
        points.push_back(std::move(point));
    }
    return RequestText(list.objectId, "keloMiraControl.getPtzCoordinate", std::move(points));
}

// {"result": true, "params": {"points": [{"position": [120.5, 10.0, 1.0]}]}}
bool ParsePtzCoordinates(const Json& reply, void* record) {
    return ParseAlignedPoints(reply, *static_cast<PointList*>(record), "position", ReadPosition,
                              StorePosition);
}

// {"result": true, "params": {"presets": [{"Index": 1, "Name": "Gate"}, {"Index": 2, "Name": "Yard"}]}}
bool ParsePresetList(const Json& reply, void* record) {
    const Json* presets = ArrayMember(ReplyParams(reply), "presets");
    if (!presets) {
        return false;
    }
    auto& list = *static_cast<PointList*>(record);
    int written = 0;
    bool complete = true;
    for (const Json& preset : *presets) {
        if (written == kPointListCapacity) {
            break;
        }
        const auto number = ReadInt32(Member(preset, "Index"), 1);
        const auto name = ReadString(Member(preset, "Name"));
        if (!number || !name) {
            complete = false;
            continue;
        }
        PointEntry& entry = list.entries[written++];
        entry.number = *number;
        WriteText(entry.codecName, *name);
    }
    list.count = written;
    return complete;
}

// {"result": true, "params": {"table": [{"Index": 1, "Name": "Gate", "Enable": true,
//                                         "Position": [30.0, 5.0, 1.0]}]}}
// Completes a list that may already hold the presets: a known number gets its position, an unknown one is
// appended while there is room.
bool ParsePresetConfig(const Json& reply, void* record) {
    const Json* table = ArrayMember(ReplyParams(reply), "table");
    if (!table) {
        return false;
    }
    auto& list = *static_cast<PointList*>(record);
    int count = ClampedCount(list);
    bool complete = true;
    for (const Json& preset : *table) {
        const auto number = ReadInt32(Member(preset, "Index"), 1);
        const auto name = ReadString(Member(preset, "Name"));
        const auto position = ReadPosition(Member(preset, "Position"));
        if (!number || !name || !position) {
            complete = false;
            continue;
        }
        PointEntry* const end = list.entries + count;
        PointEntry* entry =
            std::find_if(list.entries, end, [&](const PointEntry& known) { return known.number == *number; });
        if (entry == end) {
            if (count == kPointListCapacity) {
                continue;
            }
            ++count;
            entry->number = *number;
            WriteText(entry->codecName, *name);
        }
        StorePosition(*entry, *position);
    }
    list.count = count;
    return complete;
}

}  // namespace qrxjson
