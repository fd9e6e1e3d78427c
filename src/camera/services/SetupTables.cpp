/*
 * Writes presets and tours as JSON arrays under the key names SetupReader reads, so a key changed
 * here must change there too.
 */
#include "services/SetupTables.h"

#include "services/JsonValues.h"

namespace kelomira::camera {

using nlohmann::json;

json PresetTableJson(const std::vector<Preset>& presets) {
    // Starting from json::array() makes an empty table come out as [], where a default json would
    // be null.
    json table = json::array();
    for (const Preset& preset : presets) {
        // The library turns a list of pairs that each begin with a string into an object.
        table.push_back({{"Index", preset.number},
                         {"Name", preset.name},
                         {"Enable", preset.enabled},
                         {"Position", PositionJson(preset.position)}});
    }
    return table;
}

json TourTableJson(const std::vector<Tour>& tours) {
    json table = json::array();
    for (const Tour& tour : tours) {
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
