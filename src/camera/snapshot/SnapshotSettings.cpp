/*
 * Reads the optional "snapshot" section of a scenario over the defaults of SnapshotSettings.
 * Reader checks the section's shape and key names first, then each value, stopping at the first
 * failure. Values go into a local settings object that is returned only when every check passed,
 * so a caller never sees a half-read section.
 */
#include "snapshot/SnapshotSettings.h"

#include <algorithm>

#include "scenario/ScenarioFieldReader.h"

namespace kelomira::camera {

using nlohmann::json;

namespace {

// Up to 4K UHD: a picture is rendered for every request, so its size bounds the work one request costs.
constexpr int kMaxWidth = 3840;
constexpr int kMaxHeight = 2160;

class Reader : public ScenarioFieldReader {
public:
    using ScenarioFieldReader::ScenarioFieldReader;

    std::optional<SnapshotSettings> Read(const json& scenario) {
        SnapshotSettings settings;
        auto section = scenario.find("snapshot");
        if (section == scenario.end()) {
            return settings;
        }
        const json& snapshot = *section;
        // The order matters: the later checks look up keys, so the section must first prove to be
        // an object.
        if (!Object("snapshot", snapshot) ||
            !KnownKeys("snapshot", snapshot, {"width", "height", "algorithms"}) ||
            !Side("snapshot.width", snapshot, "width", kMaxWidth, settings.width) ||
            !Side("snapshot.height", snapshot, "height", kMaxHeight, settings.height) ||
            !Algorithms(snapshot, settings.algorithms)) {
            return std::nullopt;
        }
        return settings;
    }

private:
    // An absent key leaves target at its default: {"width": 1280} gives 1280 by 360.
    bool Side(const std::string& field, const json& snapshot, const char* name, int high, int& target) {
        auto found = snapshot.find(name);
        if (found == snapshot.end()) {
            return true;
        }
        // The type test must come first, since get throws on a string, and it refuses 640.0 as
        // well. The range is tested as long long, before narrowing: 4294967936 would become 640 as
        // a 32-bit int and pass.
        if (!found->is_number_integer() || found->get<long long>() < 1 || found->get<long long>() > high) {
            return Fail(field, "must be an integer from 1 to " + std::to_string(high));
        }
        target = found->get<int>();
        return true;
    }

    bool Algorithms(const json& snapshot, std::vector<DigestAlgorithm>& target) {
        auto found = snapshot.find("algorithms");
        if (found == snapshot.end()) {
            return true;
        }
        const char* kRule = "must be a list of \"SHA-256\" and \"MD5\", at least one, each at most once";
        if (!found->is_array() || found->empty()) {
            return Fail("snapshot.algorithms", kRule);
        }
        // Collected apart from target, so that a bad entry leaves the defaults whole and a good
        // list replaces them instead of adding to them.
        std::vector<DigestAlgorithm> algorithms;
        for (const json& entry : *found) {
            // get<std::string> throws on anything but a string, hence the test; other types then
            // fail like an unknown name.
            std::optional<DigestAlgorithm> algorithm =
                entry.is_string() ? DigestAlgorithmNamed(entry.get<std::string>()) : std::nullopt;
            // The search covers the entries already taken, so ["MD5", "MD5"] fails at the second.
            // The order is kept, as the challenges follow it.
            if (!algorithm ||
                std::find(algorithms.begin(), algorithms.end(), *algorithm) != algorithms.end()) {
                return Fail("snapshot.algorithms", kRule);
            }
            algorithms.push_back(*algorithm);
        }
        target = std::move(algorithms);
        return true;
    }
};

}  // namespace

std::optional<SnapshotSettings> ReadSnapshotSettings(const json& scenario, std::string* error) {
    return Reader(error).Read(scenario);
}

}  // namespace kelomira::camera
