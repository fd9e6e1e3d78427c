/*
 * Builds a CameraSetup by laying a scenario document over the default setup, section by section.
 * ReadCameraSetup checks that the root is an object and hands it to a Reader, whose Read runs one
 * method per section on a shared setup. A section that is absent keeps its default, apart from
 * adjustments that follow from other sections. The order of sections matters, because positions
 * are judged by the limits and tour points by the presets read before them. The first fault ends
 * the reading, and the half-filled setup is then dropped, so a caller gets a complete setup or
 * nullopt.
 */
#include "services/SetupReader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string_view>

#include "scenario/ScenarioFieldReader.h"
#include "services/JsonValues.h"

namespace kelomira::camera {

using nlohmann::json;

namespace {

// Inclusive upper bounds for "tourSecondMs" (60000) and a tour point's "Duration" (86400). The
// product of both at their highest, 5184000000, does not fit int32_t, so code that multiplies them
// needs a wider type.
constexpr int kMaxTourSecondMs = 60 * 1000;
constexpr int32_t kMaxDwellSeconds = 24 * 60 * 60;

// A stream prints 75.0 as "75", where std::to_string would put "75.000000" into the error text. It
// keeps six significant digits, so a message can show a rounded value.
std::string Number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Reads one document; the first fault found ends the reading and names its field.
class Reader : public ScenarioFieldReader {
public:
    using ScenarioFieldReader::ScenarioFieldReader;

    std::optional<CameraSetup> Read(const json& scenario) {
        // "faults" and "panorama" belong to their own readers.
        if (!KnownKeys("", scenario,
                       {"limits", "speeds", "tourSecondMs", "position", "movement", "presets", "tours",
                        "faults", "panorama", "snapshot", "stream", "onvif"})) {
            return std::nullopt;
        }
        CameraSetup setup = CameraSetup::Default();
        // The && chain stops at the first section that fails. Limits must come first, since
        // ReadStart and ReadPresets check positions against them; presets must come before tours,
        // since ReadPresets clears the tours and ReadTourPoint looks presets up in setup.
        const bool ok = ReadLimits(scenario, setup) && ReadSpeeds(scenario, setup) &&
                        ReadTourSecond(scenario, setup) && ReadStart(scenario, setup) &&
                        ReadMovement(scenario, setup) && ReadPresets(scenario, setup) &&
                        ReadTours(scenario, setup);
        if (!ok) {
            return std::nullopt;
        }
        // Presets named by the scenario have already passed these same limits in
        // ReadPositionWithin, so this loop can fail only for default presets. That is why the
        // fault is put on "limits": a tiltMax of 20, for instance, would shut out a default preset
        // at tilt 30.
        for (const Preset& preset : setup.presets) {
            if (!setup.limits.Accepts(preset.position)) {
                Fail("limits", "the default preset " + std::to_string(preset.number) +
                                   " lies outside them; give presets that fit");
                return std::nullopt;
            }
        }
        return setup;
    }

private:
    // A finite number above floor (or at least floor when inclusive).
    bool ReadNumber(const std::string& field, const json& value, double floor, bool inclusive, double& out) {
        std::optional<double> number = ReadFiniteNumber(value);
        // Only the lower bound is checked here. With floor 0 and inclusive false, 0 is refused and
        // 0.001 passes; a caller that needs an upper bound must test it afterwards, as ReadLimits
        // does for tilt.
        if (!number || *number < floor || (!inclusive && *number == floor)) {
            return Fail(field, std::string("must be a number ") + (inclusive ? "of at least " : "above ") +
                                   Number(floor));
        }
        out = *number;
        return true;
    }

    // Both bounds are inclusive. out is written only on success, so an optional field's default
    // survives until a valid value replaces it.
    bool ReadInteger(const std::string& field, const json& value, int32_t low, int32_t high, int32_t& out) {
        std::optional<int32_t> number = ReadInt32(value);
        if (!number || *number < low || *number > high) {
            return Fail(field,
                        "must be an integer from " + std::to_string(low) + " to " + std::to_string(high));
        }
        out = *number;
        return true;
    }

    bool ReadText(const std::string& field, const json& value, std::string& out) {
        if (!value.is_string()) {
            return Fail(field, "must be a string");
        }
        out = value.get<std::string>();
        return true;
    }

    bool ReadBool(const std::string& field, const json& value, bool& out) {
        if (!value.is_boolean()) {
            return Fail(field, "must be true or false");
        }
        out = value.get<bool>();
        return true;
    }

    bool ReadPositionWithin(const std::string& field, const json& value, const PtzLimits& limits,
                            PtzPosition& out) {
        std::optional<PtzPosition> position = ReadPosition(value);
        if (!position) {
            return Fail(field, "must be three numbers [pan, tilt, zoom]");
        }
        // Limits must be final by now. With tilt limits -15 to 75, [10, 80, 1] is refused and the
        // message repeats the three numbers beside the permitted ranges, while a pan of exactly
        // 360 is accepted and stored as 360.
        if (!limits.Accepts(*position)) {
            return Fail(field, "[" + Number(position->pan) + ", " + Number(position->tilt) + ", " +
                                   Number(position->zoom) + "] lies outside pan 0 to 360, tilt " +
                                   Number(limits.tiltMin) + " to " + Number(limits.tiltMax) + ", zoom 1 to " +
                                   Number(limits.zoomMax));
        }
        out = *position;
        return true;
    }

    bool ReadLimits(const json& scenario, CameraSetup& setup) {
        auto limits = scenario.find("limits");
        if (limits == scenario.end()) {
            return true;
        }
        if (!Object("limits", *limits) || !KnownKeys("limits", *limits, {"tiltMin", "tiltMax", "zoomMax"})) {
            return false;
        }
        // Values go straight into setup.limits, even when a later check fails; that does no harm
        // because Read then returns nullopt instead of the setup.
        PtzLimits& out = setup.limits;
        for (const auto& [key, value] : limits->items()) {
            // KnownKeys has let through just these three names, so the last branch can only mean
            // zoomMax. A key added to that list needs its own branch here, or it would overwrite
            // zoomMax.
            double& target = key == "tiltMin" ? out.tiltMin : key == "tiltMax" ? out.tiltMax : out.zoomMax;
            // The floor is 1 for zoomMax and -90 for the tilts, each inclusive. A zoomMax below 1
            // would leave no zoom that PtzLimits::Accepts could take.
            if (!ReadNumber("limits." + key, value, key == "zoomMax" ? 1 : -90, true, target)) {
                return false;
            }
        }
        if (out.tiltMin > 90 || out.tiltMax > 90) {
            return Fail("limits", "tilt limits lie from -90 to 90");
        }
        // Compared after the loop, since the document may name one tilt limit alone, which then
        // has to fit the default of the other. Equal values are refused too: 10 and 10 leave no
        // range.
        if (out.tiltMin >= out.tiltMax) {
            return Fail("limits", "tiltMin must lie below tiltMax");
        }
        return true;
    }

    bool ReadSpeeds(const json& scenario, CameraSetup& setup) {
        auto speeds = scenario.find("speeds");
        if (speeds == scenario.end()) {
            return true;
        }
        if (!Object("speeds", *speeds) || !KnownKeys("speeds", *speeds, {"pan", "tilt", "zoom"})) {
            return false;
        }
        for (const auto& [key, value] : speeds->items()) {
            // As in ReadLimits, the last branch stands for the one key left after KnownKeys, here
            // zoom.
            double& target = key == "pan"    ? setup.speeds.pan
                             : key == "tilt" ? setup.speeds.tilt
                                             : setup.speeds.zoom;
            // The floor of 0 is exclusive, so a speed of 0 is refused; code that divides a
            // distance by a speed can count on a positive divisor.
            if (!ReadNumber("speeds." + key, value, 0, false, target)) {
                return false;
            }
        }
        return true;
    }

    bool ReadTourSecond(const json& scenario, CameraSetup& setup) {
        auto second = scenario.find("tourSecondMs");
        // Starts from the default, so when the field is absent the assignment below writes the
        // same value back.
        int32_t value = setup.tourSecondMs;
        if (second != scenario.end() && !ReadInteger("tourSecondMs", *second, 1, kMaxTourSecondMs, value)) {
            return false;
        }
        setup.tourSecondMs = value;
        return true;
    }

    bool ReadStart(const json& scenario, CameraSetup& setup) {
        auto position = scenario.find("position");
        if (position == scenario.end()) {
            // The default start follows limits the scenario narrowed.
            setup.start.tilt = std::clamp(setup.start.tilt, setup.limits.tiltMin, setup.limits.tiltMax);
            // Only the upper end needs care, as ReadLimits keeps zoomMax at 1 or more. The clamp
            // above in turn relies on tiltMin lying below tiltMax, since std::clamp is undefined
            // for reversed bounds. With tilt limits 10 to 40, a start tilt of 0 becomes 10.
            setup.start.zoom = std::min(setup.start.zoom, setup.limits.zoomMax);
            return true;
        }
        return ReadPositionWithin("position", *position, setup.limits, setup.start);
    }

    bool ReadMovement(const json& scenario, CameraSetup& setup) {
        auto movement = scenario.find("movement");
        if (movement == scenario.end()) {
            return true;
        }
        if (!Object("movement", *movement) || !KnownKeys("movement", *movement, {"Action", "Number"})) {
            return false;
        }
        // Filled from a fresh value rather than from setup.movement, so a scenario that gives
        // "Action" without "Number" gets number 0 and not the number of the default movement.
        MovementFunction out;
        auto action = movement->find("Action");
        // "Action" is required once "movement" is present, and its case must match
        // kMovementActions. The list in the message below is written out by hand, so a new action
        // has to be added there as well.
        if (action == movement->end() || !action->is_string() ||
            !IsMovementAction(action->get<std::string>())) {
            return Fail("movement.Action",
                        "must be one of None, Scan, Pattern, Tour, AutoPan, Preset, HeatMap");
        }
        out.action = action->get<std::string>();
        auto number = movement->find("Number");
        // The whole int32_t range is allowed, and the number is not matched against presets or
        // tours, which are read later.
        if (number != movement->end() &&
            !ReadInteger("movement.Number", *number, INT32_MIN, INT32_MAX, out.number)) {
            return false;
        }
        setup.movement = out;
        return true;
    }

    bool ReadPresets(const json& scenario, CameraSetup& setup) {
        auto presets = scenario.find("presets");
        if (presets == scenario.end()) {
            return true;
        }
        if (!presets->is_array()) {
            return Fail("presets", "must be an array");
        }
        // The new table is built aside and replaces the default one as a whole; entries are not
        // merged by number. An empty array is valid and leaves the camera with no presets, and
        // with no tours unless "tours" names some.
        std::vector<Preset> out;
        std::set<int32_t> numbers;
        for (std::size_t i = 0; i < presets->size(); ++i) {
            const std::string field = "presets[" + std::to_string(i) + "]";
            const json& entry = (*presets)[i];
            if (!Object(field, entry) || !KnownKeys(field, entry, {"Index", "Name", "Enable", "Position"})) {
                return false;
            }
            Preset preset;
            // Require has to run before the lookups: entry is const, and operator[] on a const
            // json with a missing key is undefined. "Enable" is optional, so it is guarded by
            // contains and otherwise keeps the value a new Preset starts with.
            if (!Require(field, entry, {"Index", "Name", "Position"}) ||
                !ReadInteger(field + ".Index", entry["Index"], 1, INT32_MAX, preset.number) ||
                !ReadText(field + ".Name", entry["Name"], preset.name) ||
                !ReadPositionWithin(field + ".Position", entry["Position"], setup.limits, preset.position) ||
                (entry.contains("Enable") && !ReadBool(field + ".Enable", entry["Enable"], preset.enabled))) {
                return false;
            }
            // insert reports false in second when the number is already in the set. Numbers must
            // be unique because tour points find presets by number, but they need not be in order
            // or without gaps.
            if (!numbers.insert(preset.number).second) {
                return Fail(field + ".Index", std::to_string(preset.number) + " is given twice");
            }
            out.push_back(std::move(preset));
        }
        setup.presets = std::move(out);
        // The default tours visit the default presets; other presets come with their own tours or none.
        setup.tours.clear();
        return true;
    }

    bool ReadTours(const json& scenario, CameraSetup& setup) {
        auto tours = scenario.find("tours");
        // Without "tours" the default tours stay, unless ReadPresets has just cleared them. A
        // scenario may also give tours alone, whose points must then name default presets.
        if (tours == scenario.end()) {
            return true;
        }
        if (!tours->is_array()) {
            return Fail("tours", "must be an array");
        }
        std::vector<Tour> out;
        for (std::size_t t = 0; t < tours->size(); ++t) {
            const std::string field = "tours[" + std::to_string(t) + "]";
            const json& entry = (*tours)[t];
            Tour tour;
            if (!Object(field, entry) || !KnownKeys(field, entry, {"Name", "Enable", "Presets"}) ||
                !Require(field, entry, {"Name", "Presets"}) ||
                !ReadText(field + ".Name", entry["Name"], tour.name) ||
                (entry.contains("Enable") && !ReadBool(field + ".Enable", entry["Enable"], tour.enabled))) {
                return false;
            }
            // Require above has proved that the key exists, so this lookup on a const json is
            // valid. An empty array passes and gives a tour without points.
            if (!entry["Presets"].is_array()) {
                return Fail(field + ".Presets", "must be an array");
            }
            for (std::size_t p = 0; p < entry["Presets"].size(); ++p) {
                TourPoint point;
                if (!ReadTourPoint(field + ".Presets[" + std::to_string(p) + "]", entry["Presets"][p], setup,
                                   point)) {
                    return false;
                }
                tour.points.push_back(point);
            }
            out.push_back(std::move(tour));
        }
        setup.tours = std::move(out);
        return true;
    }

    bool ReadTourPoint(const std::string& field, const json& entry, const CameraSetup& setup,
                       TourPoint& point) {
        // "PresetIndex" counts from 0 while preset numbers count from 1. Its upper bound is
        // INT32_MAX - 1 so that the + 1 below cannot overflow.
        if (!Object(field, entry) || !KnownKeys(field, entry, {"PresetIndex", "Duration", "Speed"}) ||
            !Require(field, entry, {"PresetIndex"}) ||
            !ReadInteger(field + ".PresetIndex", entry["PresetIndex"], 0, INT32_MAX - 1, point.presetIndex) ||
            (entry.contains("Duration") &&
             !ReadInteger(field + ".Duration", entry["Duration"], 1, kMaxDwellSeconds, point.duration)) ||
            (entry.contains("Speed") &&
             !ReadInteger(field + ".Speed", entry["Speed"], INT32_MIN, INT32_MAX, point.speed))) {
            return false;
        }
        // An index of 4 needs a preset with the number 5, wherever it stands in the table. A
        // disabled preset is not refused here, since only the pointer is tested.
        if (setup.FindPreset(point.presetIndex + 1) == nullptr) {
            return Fail(field + ".PresetIndex",
                        "no preset has the number " + std::to_string(point.presetIndex + 1) + " (index + 1)");
        }
        return true;
    }

    // Reports the first absent key in the order given: for field "presets[2]" and key "Name" the
    // fault is named "presets[2].Name". A key that is present with a null value passes and is left
    // to the type checks.
    bool Require(const std::string& field, const json& entry, std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            if (!entry.contains(key)) {
                return Fail(field + "." + key, "is missing");
            }
        }
        return true;
    }
};

}  // namespace

std::optional<CameraSetup> ReadCameraSetup(const json& scenario, std::string* error) {
    // There is no field to name for a bad root, so the message stands alone. error may be null on
    // this path.
    if (!scenario.is_object()) {
        if (error != nullptr) {
            *error = "must be a JSON object";
        }
        return std::nullopt;
    }
    return Reader(error).Read(scenario);
}

}  // namespace kelomira::camera
