/*
 * Turns the scenario's stream section into StreamSettings, starting from the struct's defaults and
 * overwriting only the fields that are present and valid. StreamReader checks the fields in a
 * fixed order and stops at the first that fails, giving nullopt rather than half-filled settings.
 * Side builds on Number and adds the test for evenness.
 */
#include "stream/StreamSettings.h"

#include "scenario/ScenarioFieldReader.h"

namespace kelomira::camera {

using nlohmann::json;

namespace {

// Every frame is rendered afresh, so size and rate bound the work the stream costs; 4:2:0 wants even sides.
constexpr int kMaxStreamWidth = 1920;
// The bounds are inclusive, so 1920 by 1080 at 30 frames a second is accepted.
constexpr int kMaxStreamHeight = 1080;
constexpr int kMinStreamSide = 16;
constexpr int kMaxStreamRate = 30;
constexpr int kMaxStreamBitrateKbps = 20000;

class StreamReader : public ScenarioFieldReader {
public:
    using ScenarioFieldReader::ScenarioFieldReader;

    std::optional<StreamSettings> Read(const json& scenario) {
        StreamSettings settings;
        auto section = scenario.find("stream");
        if (section == scenario.end()) {
            return settings;
        }
        const json& stream = *section;
        if (!Object("stream", stream) ||
            !KnownKeys("stream", stream, {"width", "height", "rate", "bitrateKbps", "timestampBlocks"}) ||
            !Side(stream, "width", kMaxStreamWidth, settings.width) ||
            !Side(stream, "height", kMaxStreamHeight, settings.height) ||
            !Number(stream, "rate", 1, kMaxStreamRate, settings.rate) ||
            !Number(stream, "bitrateKbps", 64, kMaxStreamBitrateKbps, settings.bitrateKbps) ||
            !Switch(stream, "timestampBlocks", settings.timestampBlocks)) {
            return std::nullopt;
        }
        return settings;
    }

private:
    // An absent field leaves target at its default and counts as success. The range is tested as
    // long long before narrowing to int: 4294967311 would turn into 15 as an int, but is rejected
    // here. A value written as 15.0 is parsed as floating point and refused too.
    bool Number(const json& stream, const char* name, int low, int high, int& target) {
        auto found = stream.find(name);
        if (found == stream.end()) {
            return true;
        }
        if (!found->is_number_integer() || found->get<long long>() < low || found->get<long long>() > high) {
            return Fail(std::string("stream.") + name,
                        "must be an integer from " + std::to_string(low) + " to " + std::to_string(high));
        }
        target = found->get<int>();
        return true;
    }

    bool Side(const json& stream, const char* name, int high, int& target) {
        if (!Number(stream, name, kMinStreamSide, high, target)) {
            return false;
        }
        // Also tests the default when the field is absent, so the defaults must stay even. A width
        // of 641 passes the range but fails here.
        if (target % 2 != 0) {
            return Fail(std::string("stream.") + name, "must be even");
        }
        return true;
    }

    bool Switch(const json& stream, const char* name, bool& target) {
        auto found = stream.find(name);
        if (found == stream.end()) {
            return true;
        }
        if (!found->is_boolean()) {
            return Fail(std::string("stream.") + name, "must be true or false");
        }
        target = found->get<bool>();
        return true;
    }
};

}  // namespace

std::optional<StreamSettings> ReadStreamSettings(const json& scenario, std::string* error) {
    return StreamReader(error).Read(scenario);
}

}  // namespace kelomira::camera
