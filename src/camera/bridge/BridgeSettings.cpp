/*
 * Turns the bridge's JSON settings into a BridgeSettings, checking each value before it is stored.
 * Load reads and parses the file and passes the document to Parse, which runs a fresh Reader over
 * it. The Reader goes through the document section by section and stops at the first one that
 * fails. A key that is left out keeps the default already in the settings, and a failure yields no
 * settings at all, never a half-filled set.
 */
#include "bridge/BridgeSettings.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "onvif/client/TlsPin.h"
#include "scenario/ScenarioFieldReader.h"

namespace kelomira::camera::bridge {

using nlohmann::json;

namespace {

// The section readers return true for a missing section, as nothing is wrong then, and false once
// something was refused. Where a helper takes both `name` and `field`, the first is the key to
// look up and the second the full path for the message, such as "rows" and "sweep.rows".
class Reader : public ScenarioFieldReader {
public:
    using ScenarioFieldReader::ScenarioFieldReader;

    // The order of the chain decides which of several mistakes is reported, since && stops at the
    // first false. A new top-level key belongs in the KnownKeys list as well as in a reader.
    std::optional<BridgeSettings> Read(const json& document) {
        BridgeSettings settings;
        if (!Object("settings", document) ||
            !KnownKeys("", document,
                       {"pan", "tilt", "zoom", "sweep", "panorama", "tourRunner", "tours", "tourSecondMs",
                        "requestTimeoutMs", "allowBasicAuth", "tlsFingerprint", "profile", "steering"}) ||
            !Axis(document, "pan", "degrees", settings.pan) ||
            !Axis(document, "tilt", "degrees", settings.tilt) ||
            !Axis(document, "zoom", "factor", settings.zoom) || !Sweep(document, settings.sweep) ||
            !Panorama(document, settings) || !Tours(document, settings) ||
            !Int(document, "tourSecondMs", "tourSecondMs", 1, 60000, settings.tourSecondMs) ||
            !Int(document, "requestTimeoutMs", "requestTimeoutMs", 100, 120000, settings.requestTimeoutMs) ||
            !Access(document, settings) || !Steering(document, settings.steering)) {
            return std::nullopt;
        }
        // Checked here because Axis serves all three axes and only zoom has this rule. Both ends
        // are tested since Pair accepts them in either order: [10, 0.5] passes there and is
        // refused here.
        if (settings.zoom.ours.first < 1 || settings.zoom.ours.second < 1) {
            Fail("zoom.factor", "must be factors of at least 1");
            return std::nullopt;
        }
        return settings;
    }

private:
    bool Int(const json& object, const char* name, const std::string& field, int low, int high, int& target) {
        auto found = object.find(name);
        if (found == object.end()) {
            return true;
        }
        // The value is compared as long long before it is narrowed: 5000000000 would wrap to
        // 705032704 as a 32-bit int, while here it is seen to be too large. A number written as
        // 5.0 is a floating-point value to the JSON library and is refused.
        if (!found->is_number_integer() || found->get<long long>() < low || found->get<long long>() > high) {
            return Fail(field,
                        "must be an integer from " + std::to_string(low) + " to " + std::to_string(high));
        }
        target = found->get<int>();
        return true;
    }

    bool Number(const json& object, const char* name, const std::string& field, double low, double high,
                double& target) {
        auto found = object.find(name);
        if (found == object.end()) {
            return true;
        }
        // The lower limit is excluded and the upper one included: with 0 and 90, 0 is refused and
        // 90 accepted. Writing the first test as a negated comparison also refuses a NaN, for
        // which every ordering comparison is false.
        if (!found->is_number() || !(found->get<double>() > low) || found->get<double>() > high) {
            return Fail(field,
                        "must be a number above " + FormatLimit(low) + ", at most " + FormatLimit(high));
        }
        target = found->get<double>();
        return true;
    }

    // A stream drops trailing zeros, so 90 reads "90" where std::to_string would give "90.000000".
    // The limit 1e6 comes out as "1e+06".
    static std::string FormatLimit(double value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    bool Steering(const json& document, SteeringSettings& steering) {
        auto found = document.find("steering");
        if (found == document.end()) {
            return true;
        }
        // Values go straight into the caller's steering settings, so some may be changed before a
        // later one fails; that does no harm because Read then discards the whole object.
        if (!Object("steering", *found) ||
            !KnownKeys("steering", *found,
                       {"toleranceDegrees", "toleranceZoom", "slowdownDegrees", "slowdownZoom", "timeoutMs",
                        "pollMs", "speeds"}) ||
            !Number(*found, "toleranceDegrees", "steering.toleranceDegrees", 0, 90,
                    steering.toleranceDegrees) ||
            !Number(*found, "toleranceZoom", "steering.toleranceZoom", 0, 100, steering.toleranceZoom) ||
            !Number(*found, "slowdownDegrees", "steering.slowdownDegrees", 0, 360,
                    steering.slowdownDegrees) ||
            !Number(*found, "slowdownZoom", "steering.slowdownZoom", 0, 1000, steering.slowdownZoom) ||
            !Int(*found, "timeoutMs", "steering.timeoutMs", 100, 600000, steering.timeoutMs) ||
            !Int(*found, "pollMs", "steering.pollMs", 1, 10000, steering.pollMs)) {
            return false;
        }
        // The speeds are optional as a group and one by one: giving only "pan" leaves the tilt and
        // zoom speeds as they were.
        auto speeds = found->find("speeds");
        if (speeds == found->end()) {
            return true;
        }
        return Object("steering.speeds", *speeds) &&
               KnownKeys("steering.speeds", *speeds, {"pan", "tilt", "zoom"}) &&
               Number(*speeds, "pan", "steering.speeds.pan", 0, 1e6, steering.panSpeed) &&
               Number(*speeds, "tilt", "steering.speeds.tilt", 0, 1e6, steering.tiltSpeed) &&
               Number(*speeds, "zoom", "steering.speeds.zoom", 0, 1e6, steering.zoomSpeed);
    }

    // Equal ends are refused because they span nothing. The order of the two is left to the
    // caller: [180, -180] passes here.
    bool Pair(const json& value, const std::string& field, std::pair<double, double>& target) {
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number() ||
            !std::isfinite(value[0].get<double>()) || !std::isfinite(value[1].get<double>()) ||
            value[0].get<double>() == value[1].get<double>()) {
            return Fail(field, "must be two different numbers");
        }
        target = {value[0].get<double>(), value[1].get<double>()};
        return true;
    }

    // `ours` is the key that holds the axis in the bridge's own units, "degrees" for pan and tilt
    // and "factor" for zoom. It is also put in the list of known keys, so each axis lists only its
    // own unit.
    bool Axis(const json& document, const char* name, const char* ours, AxisSettings& target) {
        auto found = document.find(name);
        if (found == document.end()) {
            return true;
        }
        const std::string field = name;
        if (!Object(field, *found) || !KnownKeys(field, *found, {"range", ours})) {
            return false;
        }
        if (auto range = found->find("range"); range != found->end()) {
            std::pair<double, double> value;
            if (!Pair(*range, field + ".range", value)) {
                return false;
            }
            // Only the range has to ascend; the values in our units may run downwards, as in
            // "degrees": [180, -180]. Pair has already ruled out equal ends.
            if (value.first > value.second) {
                return Fail(field + ".range", "must run from the lower number to the higher");
            }
            target.range = value;
        }
        if (auto units = found->find(ours);
            units != found->end() && !Pair(*units, field + "." + ours, target.ours)) {
            return false;
        }
        return true;
    }

    // How the camera is reached: its HTTP log-in, its certificate and its profile.
    bool Access(const json& document, BridgeSettings& settings) {
        if (auto basic = document.find("allowBasicAuth"); basic != document.end()) {
            if (!basic->is_boolean()) {
                return Fail("allowBasicAuth", "must be true or false");
            }
            settings.allowBasicAuth = basic->get<bool>();
        }
        if (auto pin = document.find("tlsFingerprint"); pin != document.end()) {
            // Anything but a string becomes nullopt too, so one test below covers a wrong type and
            // a malformed fingerprint. What is stored is the normalised form, not the text as
            // written.
            std::optional<std::string> normal =
                pin->is_string() ? onvif::NormalFingerprint(pin->get<std::string>()) : std::nullopt;
            if (!normal) {
                return Fail("tlsFingerprint", "must be a SHA-256 fingerprint: 64 hex digits, colons allowed");
            }
            settings.tlsFingerprint = std::move(*normal);
        }
        if (auto profile = document.find("profile"); profile != document.end()) {
            // The length is counted in bytes, so a character outside ASCII uses up more than one
            // of the 64.
            if (!profile->is_string() || profile->get<std::string>().empty() ||
                profile->get<std::string>().size() > 64) {
                return Fail("profile", "must be a profile's token of 1 to 64 characters");
            }
            settings.profile = profile->get<std::string>();
        }
        return true;
    }

    bool Sweep(const json& document, SweepSettings& sweep) {
        auto found = document.find("sweep");
        if (found == document.end()) {
            return true;
        }
        // The dwell time alone may be 0; the other numbers must be at least 1.
        return Object("sweep", *found) &&
               KnownKeys("sweep", *found,
                         {"columns", "rows", "settleTimeoutMs", "pollMs", "dwellMs", "textCorners"}) &&
               Int(*found, "columns", "sweep.columns", 1, 64, sweep.columns) &&
               Int(*found, "rows", "sweep.rows", 1, 32, sweep.rows) &&
               Int(*found, "settleTimeoutMs", "sweep.settleTimeoutMs", 1, 600000, sweep.settleTimeoutMs) &&
               Int(*found, "pollMs", "sweep.pollMs", 1, 10000, sweep.pollMs) &&
               Int(*found, "dwellMs", "sweep.dwellMs", 0, 60000, sweep.dwellMs) &&
               Corners(*found, sweep.textCorners);
    }

    // Given, the corners named are all that is left out.
    bool Corners(const json& sweep, TextCorners& corners) {
        auto found = sweep.find("textCorners");
        if (found == sweep.end()) {
            return true;
        }
        const std::string field = "sweep.textCorners";
        if (!Object(field, *found) ||
            !KnownKeys(field, *found, {"topLeft", "topRight", "bottomLeft", "bottomRight"})) {
            return false;
        }
        // Cleared before any corner is read, so the defaults do not mix with what the file names.
        // An empty object therefore leaves out no corner, while a missing "textCorners" keeps the
        // defaults.
        corners = TextCorners::None();
        // Pointers into `corners` let one loop check and fill all four; a corner that is not named
        // stays as None() set it.
        const std::pair<const char*, CornerShare*> named[] = {{"topLeft", &corners.topLeft},
                                                              {"topRight", &corners.topRight},
                                                              {"bottomLeft", &corners.bottomLeft},
                                                              {"bottomRight", &corners.bottomRight}};
        for (const auto& [name, corner] : named) {
            auto value = found->find(name);
            if (value == found->end()) {
                continue;
            }
            // Both limits are included, so 0 and 0.5 pass. The negated comparisons refuse a NaN as
            // well.
            if (!value->is_array() || value->size() != 2 || !(*value)[0].is_number() ||
                !(*value)[1].is_number() || !((*value)[0].get<double>() >= 0) ||
                !((*value)[0].get<double>() <= 0.5) || !((*value)[1].get<double>() >= 0) ||
                !((*value)[1].get<double>() <= 0.5)) {
                return Fail(field + "." + name, "must be two shares of the picture from 0 to 0.5");
            }
            *corner = {(*value)[0].get<double>(), (*value)[1].get<double>()};
        }
        // Neighbours can only fill in what leaves enough of each picture.
        if (corners.WidestAcross() > 0.75 || corners.TallestDown() > 0.75) {
            // Each corner may pass on its own with up to 0.5, so two side by side could cover the
            // full width; this can only be judged once all four are read.
            return Fail(field, "leave out more than three quarters of a picture's width or height");
        }
        return true;
    }

    bool Panorama(const json& document, BridgeSettings& settings) {
        auto found = document.find("panorama");
        if (found == document.end()) {
            return true;
        }
        // Width and height are checked separately, and no ratio between them is required: 16 by
        // 16384 passes.
        return Object("panorama", *found) && KnownKeys("panorama", *found, {"width", "height"}) &&
               Int(*found, "width", "panorama.width", 16, 16384, settings.panoramaWidth) &&
               Int(*found, "height", "panorama.height", 4, 16384, settings.panoramaHeight);
    }

    bool Tours(const json& document, BridgeSettings& settings) {
        // Read before the early return for missing tours, so "tourRunner" takes effect in a
        // document that lists none.
        if (auto runner = document.find("tourRunner"); runner != document.end()) {
            if (!runner->is_string() || (*runner != "camera" && *runner != "bridge")) {
                return Fail("tourRunner", "must be \"camera\" or \"bridge\"");
            }
            settings.bridgeRunsTours = *runner == "bridge";
        }
        auto found = document.find("tours");
        if (found == document.end()) {
            return true;
        }
        if (!found->is_array() || found->size() > 8) {
            return Fail("tours", "must be an array of at most 8 tours");
        }
        // The list is built aside and replaces the old one as a whole. An empty array is thus a
        // valid way to have no tours, unlike leaving "tours" out, which keeps what was there.
        std::vector<Tour> tours;
        for (std::size_t t = 0; t < found->size(); ++t) {
            // The indexes go into the path so that a message points at the exact place, such as
            // tours[1].Presets[0].Duration; they count from 0.
            const std::string field = "tours[" + std::to_string(t) + "]";
            const json& entry = (*found)[t];
            if (!Object(field, entry) || !KnownKeys(field, entry, {"Name", "Presets"})) {
                return false;
            }
            Tour tour;
            auto name = entry.find("Name");
            auto points = entry.find("Presets");
            if (name == entry.end() || !name->is_string()) {
                return Fail(field + ".Name", "must be a text");
            }
            // A tour needs at least one point, though its name may be an empty text.
            if (points == entry.end() || !points->is_array() || points->empty()) {
                return Fail(field + ".Presets", "must be a non-empty array");
            }
            tour.name = name->get<std::string>();
            for (std::size_t p = 0; p < points->size(); ++p) {
                const std::string pointField = field + ".Presets[" + std::to_string(p) + "]";
                const json& point = (*points)[p];
                TourPoint read;
                if (!Object(pointField, point) ||
                    !KnownKeys(pointField, point, {"PresetIndex", "Duration"}) ||
                    !Int(point, "PresetIndex", pointField + ".PresetIndex", 0, 299, read.presetIndex) ||
                    !Int(point, "Duration", pointField + ".Duration", 1, 86400, read.duration)) {
                    return false;
                }
                // Int accepts a missing key, so the one required number needs a test of its own. A
                // missing "Duration" is allowed and keeps the value a new TourPoint starts with.
                if (!point.contains("PresetIndex")) {
                    return Fail(pointField + ".PresetIndex", "is required");
                }
                tour.points.push_back(read);
            }
            tours.push_back(std::move(tour));
        }
        settings.tours = std::move(tours);
        return true;
    }
};

}  // namespace

// `error` must point to a string, as each failure path writes through it. Every message starts
// with the file's path.
std::optional<BridgeSettings> BridgeSettings::Load(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "bridge settings " + path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file leaves the text empty, which the parser then rejects, so it is reported as
    // invalid JSON and not as unreadable.
    text << file.rdbuf();
    json document;
    try {
        // Only the parsing is inside the try, so an exception thrown while the fields are read is
        // not reported as invalid JSON.
        document = json::parse(text.str());
    } catch (const json::exception& parseError) {
        *error = "bridge settings " + path + ": not valid JSON: " + parseError.what();
        return std::nullopt;
    }
    // Parse knows nothing of the file, so its message names just the field and the path is put in
    // front here.
    std::optional<BridgeSettings> settings = Parse(document, error);
    if (!settings) {
        *error = "bridge settings " + path + ": " + *error;
    }
    return settings;
}

// Can be called directly for a document that is already in memory; its messages then carry no
// path.
std::optional<BridgeSettings> BridgeSettings::Parse(const json& document, std::string* error) {
    return Reader(error).Read(document);
}

}  // namespace kelomira::camera::bridge
