/*
 * Turns the scenario's JSON section into PanoramaSettings and checks it on the way. Reading starts
 * from the struct's defaults and overwrites only what is present, so an absent member keeps its
 * default. The checks are chained with ||, so the first failure ends the reading and the
 * half-filled settings are dropped. Rules that span two members come after the range checks of the
 * single ones.
 */
#include "panorama/PanoramaSettings.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "rpc/Faults.h"
#include "scenario/ScenarioFieldReader.h"

namespace kelomira::camera {

using nlohmann::json;

namespace {

constexpr int kMaxDurationMs = 10 * 60 * 1000;
constexpr int kMaxSide = 16384;
// The side limit alone would let 16384 x 16384 through, about 268 million pixels. At three bytes
// each, this cap holds the raw RgbImage to 150 MB.
constexpr long long kMaxPixels = 50'000'000;  // keeps a rendering within a few hundred megabytes
// 2147483648 is one more than a 32-bit int holds, so this limit and the values checked against it
// are long long.
constexpr long long kMaxBytes = 1LL << 31;
constexpr int kMaxIntervalMs = 10 * 1000;
constexpr std::size_t kMaxExtension = 16;

class Reader : public ScenarioFieldReader {
public:
    using ScenarioFieldReader::ScenarioFieldReader;

    std::optional<PanoramaSettings> Read(const json& scenario) {
        PanoramaSettings settings;
        auto section = scenario.find("panorama");
        if (section == scenario.end()) {
            return settings;
        }
        const json& panorama = *section;
        if (!Object("panorama", panorama) ||
            !KnownKeys("panorama", panorama,
                       {"durationMs", "width", "height", "ready", "urlExtension", "failAtProgress",
                        "failError", "http"}) ||
            !Int("panorama.durationMs", panorama, 1, kMaxDurationMs, settings.durationMs) ||
            !Int("panorama.width", panorama, 1, kMaxSide, settings.width) ||
            !Int("panorama.height", panorama, 1, kMaxSide, settings.height) ||
            !Bool("panorama.ready", panorama, settings.readyAtStart) || !ReadExtension(panorama, settings) ||
            !ReadFailure(panorama, settings) || !ReadHttp(panorama, settings.http)) {
            return std::nullopt;
        }
        // Widened before multiplying, so the product cannot overflow an int. 16384 x 4000 passes
        // both side checks but is refused here with 65536000 pixels. A single side given next to
        // the other's default stays below the cap, since 2400 x 16384 is 39321600.
        if (static_cast<long long>(settings.width) * settings.height > kMaxPixels) {
            Fail("panorama.width",
                 "width x height must not exceed " + std::to_string(kMaxPixels) + " pixels");
            return std::nullopt;
        }
        return settings;
    }

private:
    // Lets callers pass the full dotted name for error texts while the lookup uses its last part:
    // "panorama.http.status" has its last dot at index 13, so the view starts at 14 and reads
    // "status". Without a dot, npos + 1 wraps to 0 and the whole name is used. The view points
    // into field and must not outlive it.
    static std::string_view Member(const std::string& field) {
        return std::string_view(field).substr(field.rfind('.') + 1);
    }

    // Leaves target as it is when the member is absent.
    template <typename Integer>
    bool Int(const std::string& field, const json& object, long long low, long long high, Integer& target) {
        auto found = object.find(Member(field));
        if (found == object.end()) {
            return true;
        }
        // The type test has to come first, because get throws on a string or an object. A number
        // written as 8000.0 is a float to the JSON library and is refused as well.
        if (!found->is_number_integer() || found->get<long long>() < low || found->get<long long>() > high) {
            return Fail(field,
                        "must be an integer from " + std::to_string(low) + " to " + std::to_string(high));
        }
        // The cast loses nothing as long as the caller's low and high fit the target's type.
        target = static_cast<Integer>(found->get<long long>());
        return true;
    }

    bool Bool(const std::string& field, const json& object, bool& target) {
        auto found = object.find(Member(field));
        if (found == object.end()) {
            return true;
        }
        if (!found->is_boolean()) {
            return Fail(field, "must be true or false");
        }
        target = found->get<bool>();
        return true;
    }

    bool ReadExtension(const json& panorama, PanoramaSettings& settings) {
        auto found = panorama.find("urlExtension");
        if (found == panorama.end()) {
            return true;
        }
        // It becomes part of a URL path: plain file-name characters only.
        auto plain = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                   c == '-' || c == '_';
        };
        // is_string guards the get_ref calls, which throw on other types. An empty text passes,
        // and the URL path then ends with the generation number.
        if (!found->is_string() || found->get_ref<const std::string&>().size() > kMaxExtension ||
            !std::all_of(found->get_ref<const std::string&>().begin(),
                         found->get_ref<const std::string&>().end(), plain)) {
            return Fail("panorama.urlExtension", "must be a text of up to " + std::to_string(kMaxExtension) +
                                                     " letters, digits, '.', '-' or '_'");
        }
        settings.urlExtension = found->get<std::string>();
        return true;
    }

    bool ReadFailure(const json& panorama, PanoramaSettings& settings) {
        // -1 lies outside the accepted 0 to 100 and so marks an absent member; 0 remains a real
        // setting, a failure from the very start of the sweep.
        int failAt = -1;
        if (!Int("panorama.failAtProgress", panorama, 0, 100, failAt)) {
            return false;
        }
        if (failAt >= 0) {
            settings.failAtProgress = failAt;
        }
        // The same error shape as a method's fault; without one, the fault's default code.
        json fault = {{"error", true}};
        if (auto found = panorama.find("failError"); found != panorama.end()) {
            // An error without a progress to fail at could never be reported, so it is refused.
            // This relies on failAtProgress having been read above.
            if (!settings.failAtProgress) {
                return Fail("panorama.failError", "needs failAtProgress");
            }
            fault["error"] = *found;
        }
        std::string problem;
        // The object holds nothing but "error", so a refusal can only concern that value, and its
        // text is reported under failError. For example {"code": 5} gives code 5 with the default
        // message.
        std::optional<Fault> parsed = Fault::FromJson(fault, &problem);
        if (!parsed) {
            return Fail("panorama.failError", problem);
        }
        settings.failCode = parsed->errorCode;
        settings.failMessage = parsed->errorMessage;
        return true;
    }

    bool ReadHttp(const json& panorama, PanoramaHttpFault& http) {
        auto found = panorama.find("http");
        if (found == panorama.end()) {
            return true;
        }
        const json& section = *found;
        // Works like failAt above: 0 is a valid cut that lets none of the body out, so absence
        // needs a value below the range.
        long long cut = -1;
        if (!Object("panorama.http", section) ||
            !KnownKeys("panorama.http", section,
                       {"status", "chunked", "cutAfterBytes", "bytesPerInterval", "intervalMs"}) ||
            !Int("panorama.http.status", section, 400, 599, http.status) ||
            !Bool("panorama.http.chunked", section, http.chunked) ||
            !Int("panorama.http.cutAfterBytes", section, 0, kMaxBytes, cut) ||
            !Int("panorama.http.bytesPerInterval", section, 1, kMaxBytes, http.bytesPerInterval) ||
            !Int("panorama.http.intervalMs", section, 1, kMaxIntervalMs, http.intervalMs)) {
            return false;
        }
        if (cut >= 0) {
            http.cutAfterBytes = static_cast<std::size_t>(cut);
        }
        // Both start at 0 and the range checks admit only 1 and up, so 0 here means the member was
        // left out. bytesPerInterval 1000 without intervalMs compares false with true and is
        // refused.
        if ((http.bytesPerInterval == 0) != (http.intervalMs == 0)) {
            return Fail("panorama.http", "bytesPerInterval and intervalMs go together");
        }
        return true;
    }
};

}  // namespace

std::optional<PanoramaSettings> ReadPanoramaSettings(const json& scenario, std::string* error) {
    return Reader(error).Read(scenario);
}

}  // namespace kelomira::camera
