/*
 * Turns the text of a SOAP answer into plain values. ReadSoapReply parses the body and yields the
 * operation's response element; the other readers take that element and walk down it by namespace
 * and name. Numbers come back as optionals that are empty for absent and for malformed text alike,
 * so one test after reading covers both. ReadDeviceTime and ReadStatus fail as a whole when a
 * needed part is missing, while the list readers drop the entries they cannot use and report no
 * failure.
 */
#include "onvif/client/OnvifReplies.h"

#include <cctype>
#include <charconv>
#include <ctime>

#include "onvif/SoapFault.h"
#include "onvif/SoapXml.h"
#include "onvif/XsDuration.h"
#include "rpc/RequestLog.h"

namespace kelomira::camera::onvif {

namespace {

// Failed("GetStatus", "HTTP 500") gives "ONVIF GetStatus: HTTP 500".
std::string Failed(std::string_view operation, const std::string& why) {
    return "ONVIF " + std::string(operation) + ": " + why;
}

// The whole text must be the number. from_chars takes neither leading blanks nor a plus sign and
// stops at the first character that does not fit, so "12" gives 12, while "12a" ends early and is
// refused; a number too large for int sets ec.
std::optional<int> ReadInt(const pugi::xml_node& node) {
    const std::string text = TextOf(node);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A missing attribute is told apart before ReadDouble sees any text, so absence is never read as a
// number.
std::optional<double> Attribute(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? ReadDouble(attribute.value()) : std::nullopt;
}

}  // namespace

Result<SoapReply> ReadSoapReply(std::string_view nameSpace, std::string_view operation, long status,
                                std::string_view body) {
    // A pugixml node is only a handle into its document and dies with it. Shared ownership lets a
    // SoapReply be copied and moved while its response node stays valid.
    auto document = std::make_shared<pugi::xml_document>();
    // No DOCTYPE: pugixml then knows no entities but XML's own five, so nothing of the sender's expands.
    const pugi::xml_parse_result parsed =
        document->load_buffer(body.data(), body.size(), pugi::parse_default & ~pugi::parse_doctype);
    const pugi::xml_node envelope = FirstElement(*document);
    // pugixml can leave a partial tree behind after an error, so the parse result counts as well
    // as the envelope. An HTML log-in page sent with 401 ends here, and its status still reaches
    // the message.
    if (!parsed || !Is(envelope, ns::kSoap, "Envelope")) {
        return Result<SoapReply>::Failure(
            Failed(operation, "HTTP " + std::to_string(status) + " without a SOAP 1.2 envelope"));
    }
    const pugi::xml_node soapBody = Child(envelope, ns::kSoap, "Body");
    // The fault is read before the status is judged: faults usually travel with HTTP 400 or 500,
    // and the other order would reduce them to a bare number.
    if (std::optional<SoapFault> fault = ReadFault(soapBody)) {
        return Result<SoapReply>::Failure(Failed(
            operation, "the device answered the fault " + RequestLog::CutText(fault->Describe(), 300)));
    }
    if (status != 200) {
        return Result<SoapReply>::Failure(Failed(operation, "HTTP " + std::to_string(status)));
    }
    const std::string responseName = std::string(operation) + "Response";
    const pugi::xml_node response = Child(soapBody, nameSpace, responseName);
    if (!response) {
        return Result<SoapReply>::Failure(
            Failed(operation, "the answer holds no " + responseName + " of " + std::string(nameSpace)));
    }
    // Moving the pointer does not move the document itself, so response still points into the same
    // tree.
    return SoapReply{std::move(document), response};
}

Result<std::chrono::system_clock::time_point> ReadDeviceTime(const pugi::xml_node& response) {
    const pugi::xml_node utc =
        Child(Child(response, ns::kDevice, "SystemDateAndTime"), ns::kSchema, "UTCDateTime");
    const pugi::xml_node date = Child(utc, ns::kSchema, "Date");
    const pugi::xml_node time = Child(utc, ns::kSchema, "Time");
    std::optional<int> year = ReadInt(Child(date, ns::kSchema, "Year"));
    std::optional<int> month = ReadInt(Child(date, ns::kSchema, "Month"));
    std::optional<int> day = ReadInt(Child(date, ns::kSchema, "Day"));
    std::optional<int> hour = ReadInt(Child(time, ns::kSchema, "Hour"));
    std::optional<int> minute = ReadInt(Child(time, ns::kSchema, "Minute"));
    std::optional<int> second = ReadInt(Child(time, ns::kSchema, "Second"));
    // The empty optionals are ruled out first, which makes the dereferences after them valid.
    // Second 60 is let through for leap seconds; timegm carries it over, so 23:59:60 becomes
    // 00:00:00 of the next day.
    if (!year || !month || !day || !hour || !minute || !second || *year < 1970 || *year > 2200 ||
        *month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour < 0 || *hour > 23 || *minute < 0 ||
        *minute > 59 || *second < 0 || *second > 60) {
        return Result<std::chrono::system_clock::time_point>::Failure(
            Failed("GetSystemDateAndTime", "the answer holds no valid UTCDateTime"));
    }
    std::tm parts{};
    // tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    parts.tm_year = *year - 1900;
    parts.tm_mon = *month - 1;
    parts.tm_mday = *day;
    parts.tm_hour = *hour;
    parts.tm_min = *minute;
    parts.tm_sec = *second;
    // timegm takes the parts as UTC; mktime would shift them by this host's time zone.
    return std::chrono::system_clock::from_time_t(timegm(&parts));
}

Result<DeviceStatus> ReadStatus(const pugi::xml_node& response) {
    const pugi::xml_node status = Child(response, ns::kPtz, "PTZStatus");
    const pugi::xml_node position = Child(status, ns::kSchema, "Position");
    const pugi::xml_node panTilt = Child(position, ns::kSchema, "PanTilt");
    std::optional<double> x = Attribute(panTilt, "x");
    std::optional<double> y = Attribute(panTilt, "y");
    std::optional<double> zoom = Attribute(Child(position, ns::kSchema, "Zoom"), "x");
    // 0 is a real position, so a missing axis cannot be passed on as a number and fails the whole
    // status.
    if (!x || !y || !zoom) {
        return Result<DeviceStatus>::Failure(
            Failed("GetStatus", "the answer holds no PTZStatus/Position with PanTilt x, y and Zoom x"));
    }
    const pugi::xml_node moveStatus = Child(status, ns::kSchema, "MoveStatus");
    // One moving axis is enough: a camera that has stopped panning but still zooms counts as
    // moving.
    const bool moving = TextOf(Child(moveStatus, ns::kSchema, "PanTilt")) == "MOVING" ||
                        TextOf(Child(moveStatus, ns::kSchema, "Zoom")) == "MOVING";
    return DeviceStatus{{*x, *y, *zoom}, moving};
}

std::vector<DevicePreset> ReadPresets(const pugi::xml_node& response) {
    std::vector<DevicePreset> presets;
    for (const pugi::xml_node& preset : Children(response, ns::kPtz, "Preset")) {
        // pugixml gives "" for a missing attribute, so the test below covers missing and empty
        // tokens.
        const std::string token = preset.attribute("token").value();
        if (token.empty()) {
            continue;
        }
        const pugi::xml_node position = Child(preset, ns::kSchema, "PTZPosition");
        const pugi::xml_node panTilt = Child(position, ns::kSchema, "PanTilt");
        std::optional<double> x = Attribute(panTilt, "x");
        std::optional<double> y = Attribute(panTilt, "y");
        std::optional<double> zoom = Attribute(Child(position, ns::kSchema, "Zoom"), "x");
        DevicePreset read{token, TextOf(Child(preset, ns::kSchema, "Name")), std::nullopt};
        // The position is taken whole or not at all; without it the preset still stays in the
        // list.
        if (x && y && zoom) {
            read.position = GenericPosition{*x, *y, *zoom};
        }
        presets.push_back(std::move(read));
    }
    return presets;
}

std::vector<DeviceTour> ReadPresetTours(const pugi::xml_node& response) {
    std::vector<DeviceTour> tours;
    for (const pugi::xml_node& tour : Children(response, ns::kPtz, "PresetTour")) {
        DeviceTour read;
        read.token = tour.attribute("token").value();
        read.name = TextOf(Child(tour, ns::kSchema, "Name"));
        read.touring = TextOf(Child(Child(tour, ns::kSchema, "Status"), ns::kSchema, "State")) == "Touring";
        for (const pugi::xml_node& spot : Children(tour, ns::kSchema, "TourSpot")) {
            const std::string preset =
                TextOf(Child(Child(spot, ns::kSchema, "PresetDetail"), ns::kSchema, "PresetToken"));
            // A stay that cannot be read counts as 0 seconds and does not cost the tour its spot.
            std::optional<long long> stay = ReadDuration(TextOf(Child(spot, ns::kSchema, "StayTime")));
            if (!preset.empty()) {
                read.spots.push_back({preset, stay.value_or(0)});
            }
        }
        if (!read.token.empty()) {
            tours.push_back(std::move(read));
        }
    }
    return tours;
}

std::optional<long long> ReadDuration(std::string_view text) {
    const std::optional<int64_t> ms = ReadXsDurationMs(text);
    // The division drops the fraction: 1500 ms gives 1 and 999 ms gives 0.
    return ms ? std::optional<long long>(*ms / 1000) : std::nullopt;
}

}  // namespace kelomira::camera::onvif
