/*
 * Builds the default camera setup and finds presets by number. Default fills in presets first and
 * then tours, whose points refer to those presets by zero-based index; limits, speeds and start
 * position keep the values the struct gives them.
 */
#include "services/CameraSetup.h"

#include <algorithm>

namespace kelomira::camera {

CameraSetup CameraSetup::Default() {
    CameraSetup setup;
    // Two rows of six: wide views over the near ground, closer views higher up, all clear of the edges.
    static constexpr const char* kNames[] = {"Gate",        "Yard",        "Parking",    "Entrance",
                                             "Loading Bay", "Fence North", "Fence East", "Roof",
                                             "Garden",      "Street",      "Lobby",      "Storage"};
    for (int i = 0; i < 12; ++i) {
        const bool wide = i < 6;
        // The first row runs from pan 35 to 325 in steps of 58, at tilt 10 and zoom 1; the second
        // from 20 to 340 in steps of 64, at tilt 40 and zoom 3.
        const double pan = wide ? 35.0 + 58.0 * i : 20.0 + 64.0 * (i - 6);
        setup.presets.push_back({i + 1, kNames[i], true, {pan, wide ? 10.0 : 40.0, wide ? 1.0 : 3.0}});
    }
    auto points = [](std::initializer_list<int32_t> indices, int32_t duration) {
        std::vector<TourPoint> list;
        for (int32_t index : indices) {
            // An index is the preset number less one: 6 means preset 7, "Fence East". Shortening
            // the preset list means changing the tours below too.
            list.push_back({index, duration, 7});
        }
        return list;
    };
    setup.tours.push_back({"Perimeter", true, points({0, 1, 2, 3, 4, 5}, 5)});
    setup.tours.push_back({"Close-ups", true, points({6, 8, 10, 11}, 3)});
    setup.tours.push_back({"Empty", false, {}});
    return setup;
}

const Preset* CameraSetup::FindPreset(int32_t number) const {
    auto found = std::find_if(presets.begin(), presets.end(),
                              [number](const Preset& preset) { return preset.number == number; });
    // The pointer leads into the presets vector and holds only until that vector changes; an
    // unknown number gives null.
    return found != presets.end() ? &*found : nullptr;
}

}  // namespace kelomira::camera
