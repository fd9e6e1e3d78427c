// PtzTourList <-> the "PtzTour" configuration:
// {"table": [{"Name": "Perimeter", "Enable": true,
//             "Presets": [{"PresetIndex": 0, "Duration": 5, "Speed": 7}]}]}
// pointRects belong to the module and are never written here.
#include "RecordCodecs.h"
#include "TextField.h"

namespace qrxjson {

namespace {

// Fills the points of one tour; false when a point had to be skipped.
bool ParseTourPoints(const Json& presets, PtzTourEntry& tour) {
    int written = 0;
    bool complete = true;
    for (const Json& preset : presets) {
        if (written == kTourPointCapacity) {
            break;
        }
        const auto presetIndex = ReadInt32(Member(preset, "PresetIndex"), 0);
        const auto duration = ReadInt32(Member(preset, "Duration"));
        const auto speed = ReadInt32(Member(preset, "Speed"));
        if (!presetIndex || !duration || !speed) {
            complete = false;
            continue;
        }
        PtzTourPoint& point = tour.points[written++];
        point.presetIndex = *presetIndex;
        point.codecDuration = *duration;
        point.codecSpeed = *speed;
    }
    tour.pointCount = written;
    return complete;
}

}  // namespace

bool ParsePtzTourList(const Json& reply, void* record) {
    const Json* table = ArrayMember(ReplyParams(reply), "table");
    if (!table) {
        return false;
    }
    auto& list = *static_cast<PtzTourList*>(record);
    int written = 0;
    bool complete = true;
    // The id is the tour's place in the camera's table, which is how start and stop name it, even when a
    // malformed tour before it was skipped.
    for (size_t place = 0; place < table->size() && written < kTourCapacity; ++place) {
        const Json& entry = (*table)[place];
        const auto name = ReadString(Member(entry, "Name"));
        const auto enabled = ReadBool(Member(entry, "Enable"));
        const Json* presets = ArrayMember(&entry, "Presets");
        if (!name || !enabled || !presets) {
            complete = false;
            continue;
        }
        PtzTourEntry& tour = list.tours[written++];
        tour.id = static_cast<int32_t>(place);
        WriteText(tour.codecName, *name);
        tour.codecEnabled = *enabled ? 1 : 0;
        complete = ParseTourPoints(*presets, tour) && complete;
    }
    list.count = written;
    return complete;
}

}  // namespace qrxjson
