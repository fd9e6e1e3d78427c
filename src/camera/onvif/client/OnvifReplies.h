#ifndef KELOMIRA_CAMERA_ONVIF_ONVIF_REPLIES_H
#define KELOMIRA_CAMERA_ONVIF_ONVIF_REPLIES_H

#include <chrono>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "onvif/PositionMapping.h"
#include "onvif/client/OnvifResult.h"

namespace kelomira::camera::onvif {

// What an ONVIF device answers, read defensively: every element found by its namespace, every number
// checked, and every failure a sentence that names the operation.

struct DeviceStatus {
    GenericPosition position;
    bool moving = false;
};

struct DevicePreset {
    std::string token;
    std::string name;
    std::optional<GenericPosition> position;  // where the camera keeps it, when it says
};

struct DeviceTourSpot {
    std::string presetToken;
    long long staySeconds = 0;
};

struct DeviceTour {
    std::string token;
    std::string name;
    bool touring = false;
    std::vector<DeviceTourSpot> spots;
};

struct SoapReply {
    std::shared_ptr<pugi::xml_document> document;
    pugi::xml_node response;  // the Body's <operation>Response element
};

// The answer to operation of nameSpace, with its HTTP status: a SOAP 1.2 envelope without a fault, status
// 200, and the operation's response element in its Body.
Result<SoapReply> ReadSoapReply(std::string_view nameSpace, std::string_view operation, long status,
                                std::string_view body);

// GetSystemDateAndTimeResponse: the device's UTC time.
Result<std::chrono::system_clock::time_point> ReadDeviceTime(const pugi::xml_node& response);
// GetStatusResponse. A camera that does not say whether it moves is taken to stand.
Result<DeviceStatus> ReadStatus(const pugi::xml_node& response);
// GetPresetsResponse; presets without a token are left out.
std::vector<DevicePreset> ReadPresets(const pugi::xml_node& response);
// GetPresetToursResponse; tours without a token, and spots without a preset, are left out.
std::vector<DeviceTour> ReadPresetTours(const pugi::xml_node& response);

// An xs:duration of hours, minutes and seconds ("PT5S", "PT1M30S"), in whole seconds; nullopt otherwise.
std::optional<long long> ReadDuration(std::string_view text);

}  // namespace kelomira::camera::onvif

#endif
