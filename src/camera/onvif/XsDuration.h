#ifndef KELOMIRA_CAMERA_ONVIF_XS_DURATION_H
#define KELOMIRA_CAMERA_ONVIF_XS_DURATION_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelomira::camera::onvif {

// An xs:duration of days, hours, minutes and seconds, in their order and a fraction only in the seconds (no
// years or months, which have no fixed length), in milliseconds; nullopt for anything else, negative
// durations and those past a year.
std::optional<int64_t> ReadXsDurationMs(std::string_view text);
// "PT5S", "PT0.25S": milliseconds as an xs:duration.
std::string XsDurationText(int64_t ms);

}  // namespace kelomira::camera::onvif

#endif
