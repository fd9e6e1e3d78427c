/*
 * Converts between xs:duration texts and whole milliseconds. Reading walks the text once, adding
 * up number and unit pairs while a shrinking list of allowed units enforces their order. Writing
 * uses seconds alone, so its output can be read back.
 */
#include "onvif/XsDuration.h"

#include <cctype>
#include <cmath>

#include "onvif/SoapXml.h"

namespace kelomira::camera::onvif {

std::optional<int64_t> ReadXsDurationMs(std::string_view text) {
    if (text.size() > 64 || !text.starts_with('P') || text.size() < 3) {
        return std::nullopt;
    }
    // 366 days, so "P366D" still passes and "P367D" does not. Checking after each addition also
    // keeps the final rounding within int64_t.
    constexpr double kYearMs = 366.0 * 86400 * 1000;
    double ms = 0;
    bool time = false;
    bool any = false;
    std::size_t at = 1;
    std::string_view units = "D";  // the units still allowed, in order
    while (at < text.size()) {
        if (text[at] == 'T') {
            if (time || at + 1 == text.size()) {
                return std::nullopt;
            }
            time = true;
            // After the T, M means minutes; before it only D is allowed, so months are refused.
            units = "HMS";
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) {
            ++end;
        }
        if (end == at || end == text.size()) {
            return std::nullopt;
        }
        const std::optional<double> value = ReadDouble(text.substr(at, end - at));
        const std::size_t unit = units.find(text[end]);
        // A fraction only in the seconds, as xs:duration has it.
        if (!value || unit == std::string_view::npos ||
            (text[end] != 'S' && text.substr(at, end - at).find('.') != std::string_view::npos)) {
            return std::nullopt;
        }
        const double unitMs = text[end] == 'D'   ? 86400e3
                              : text[end] == 'H' ? 3600e3
                              : text[end] == 'M' ? 60e3
                                                 : 1e3;
        ms += *value * unitMs;
        if (ms > kYearMs) {
            return std::nullopt;
        }
        // Drops this unit and the larger ones: after H only "MS" is left, so "PT1S1M" fails.
        // "PT1M30.5S" gives 60000 + 30500 = 90500.
        units.remove_prefix(unit + 1);
        any = true;
        at = end + 1;
    }
    if (!any) {
        return std::nullopt;
    }
    return static_cast<int64_t>(std::llround(ms));
}

// Expects ms of zero or more.
std::string XsDurationText(int64_t ms) {
    std::string text = "PT" + std::to_string(ms / 1000);
    if (const int64_t rest = ms % 1000; rest != 0) {
        // Adding 1000 keeps leading zeros: 50 becomes "1050", then "050", then "05", giving
        // "PT0.05S".
        std::string fraction = std::to_string(1000 + rest).substr(1);
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += "." + fraction;
    }
    return text + "S";
}

}  // namespace kelomira::camera::onvif
