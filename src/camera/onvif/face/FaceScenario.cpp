/*
 * Reads the "onvif" section of a scenario into a FaceScenario, by a reader built on the shared
 * field reader and handed the caller's error string. A missing section gives the defaults, a bad
 * one gives nullopt.
 */
#include "onvif/face/FaceScenario.h"

#include "scenario/ScenarioFieldReader.h"

namespace kelomira::camera::onvif {

namespace {

// Ten years of 365 days, 315360000 seconds; both ends are accepted.
constexpr long long kMaxOffsetSeconds = 10LL * 365 * 86400;

class Reader : public ScenarioFieldReader {
public:
    using ScenarioFieldReader::ScenarioFieldReader;

    std::optional<FaceScenario> Read(const nlohmann::json& scenario) {
        FaceScenario settings;
        auto section = scenario.find("onvif");
        if (section == scenario.end()) {
            return settings;
        }
        // A key other than clockOffsetSeconds refuses the section, so a misspelt one does not pass
        // unnoticed.
        if (!Object("onvif", *section) || !KnownKeys("onvif", *section, {"clockOffsetSeconds"})) {
            return std::nullopt;
        }
        if (auto offset = section->find("clockOffsetSeconds"); offset != section->end()) {
            // The type comes first, because get throws on a value that is no number. A fraction
            // such as 1.5 is refused too.
            if (!offset->is_number_integer() || offset->get<long long>() < -kMaxOffsetSeconds ||
                offset->get<long long>() > kMaxOffsetSeconds) {
                Fail("onvif.clockOffsetSeconds", "must be an integer of at most ten years either way");
                return std::nullopt;
            }
            settings.clockOffset = std::chrono::seconds(offset->get<long long>());
        }
        return settings;
    }
};

}  // namespace

std::optional<FaceScenario> ReadFaceScenario(const nlohmann::json& scenario, std::string* error) {
    return Reader(error).Read(scenario);
}

}  // namespace kelomira::camera::onvif
