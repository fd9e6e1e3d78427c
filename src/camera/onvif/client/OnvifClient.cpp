/*
 * Drives a PTZ camera over ONVIF: it sends SOAP requests to the camera's device, media and PTZ
 * services and turns the answers into results or error texts. Connect has to succeed first,
 * because it fills the state the other operations rest on: the clock offset, the service
 * addresses, the profile token and the ranges. Each SOAP operation builds its body from small XML
 * helpers and passes it to Call, which signs, sends and parses. Snapshots are the exception: their
 * bytes come by a plain HTTP fetch with the same log-in, and only from the camera's own host.
 */
#include "onvif/client/OnvifClient.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "LoginProof.h"
#include "onvif/SoapXml.h"
#include "onvif/WsSecurity.h"
#include "onvif/client/StreamUri.h"
#include "rpc/RequestLog.h"

namespace kelomira::camera::onvif {

namespace {

// FetchSnapshot puts this in place of the body limit that SOAP answers are held to.
constexpr std::size_t kMaxPictureBytes = 16 * 1024 * 1024;

std::string Failed(std::string_view operation, const std::string& why) {
    return "ONVIF " + std::string(operation) + ": " + why;
}

// The text goes in as it is, so that elements can be nested; free text such as names and tokens
// must pass through Escape first.
std::string Element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + text + "</" + name + ">";
}

// Past this a declared range is no position space but a device's nonsense: the arithmetic between the
// ends of [-1e308, 1e308] alone overflows.
constexpr double kLargestRangeEnd = 1e6;

// A range element with Min and Max children of the schema namespace: two finite numbers, in order, neither
// beyond kLargestRangeEnd.
std::optional<std::pair<double, double>> ReadRange(const pugi::xml_node& range) {
    std::optional<double> low = ReadDouble(TextOf(Child(range, ns::kSchema, "Min")));
    std::optional<double> high = ReadDouble(TextOf(Child(range, ns::kSchema, "Max")));
    // Equal ends are refused too, so a range of 0 to 0 counts as none. A range that passes has its
    // low end below its high end, as std::clamp needs in AbsoluteMove.
    if (!low || !high || !(*low < *high) || std::fabs(*low) > kLargestRangeEnd ||
        std::fabs(*high) > kLargestRangeEnd) {
        return std::nullopt;
    }
    return std::pair{*low, *high};
}

// The space of kind element whose URI is uri, or a null node.
pugi::xml_node GenericSpace(const pugi::xml_node& spaces, const char* element, std::string_view uri) {
    // The URI has to match in full, because a device may list several spaces under the same
    // element name, each with its own units.
    for (const pugi::xml_node& space : Children(spaces, ns::kSchema, element)) {
        if (TextOf(Child(space, ns::kSchema, "URI")) == uri) {
            return space;
        }
    }
    return {};
}

// A PTZ vector's parts in the two spaces, for a Position, Translation or Velocity element.
std::string VectorXml(const PtzVector& vector, std::string_view panTiltSpace, std::string_view zoomSpace) {
    // A part that is not set is left out altogether, not written as zero: for a position, zero
    // would be a real target. With neither part set the result is empty.
    std::string xml;
    if (vector.panTilt) {
        xml += "<tt:PanTilt x=\"" + FormatNumber(vector.panTilt->first) + "\" y=\"" +
               FormatNumber(vector.panTilt->second) + "\" space=\"" + std::string(panTiltSpace) + "\"/>";
    }
    if (vector.zoom) {
        xml += "<tt:Zoom x=\"" + FormatNumber(*vector.zoom) + "\" space=\"" + std::string(zoomSpace) + "\"/>";
    }
    return xml;
}

// A part that is not set counts as finite, so an empty vector passes.
bool Finite(const PtzVector& vector) {
    return (!vector.panTilt ||
            (std::isfinite(vector.panTilt->first) && std::isfinite(vector.panTilt->second))) &&
           (!vector.zoom || std::isfinite(*vector.zoom));
}

// An xs:duration of whole milliseconds: PT2S, PT0.25S.
std::string DurationText(std::chrono::milliseconds duration) {
    // Zero and negative durations become 1 ms, written "PT0.001S", so the text is a positive
    // duration whatever the caller passes.
    const long long ms = std::max<long long>(1, duration.count());
    std::string text = "PT" + std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        // The added 1000 keeps leading zeros and the erase drops trailing ones: 250 gives "1250",
        // "250", then "25", so "PT0.25S". A value of 2000 skips this and gives "PT2S".
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += "." + fraction;
    }
    return text + "S";
}

// An xs:duration of days, hours, minutes and seconds with a fraction ("PT0.5S", "PT1M", "P0DT10S"), to the
// millisecond; nullopt otherwise.
std::optional<std::chrono::milliseconds> ReadFineDuration(std::string_view text) {
    if (text.size() < 3 || text.size() > 64 || text[0] != 'P') {
        return std::nullopt;
    }
    double total = 0;
    bool time = false;
    bool any = false;
    std::size_t at = 1;
    while (at < text.size()) {
        if (text[at] == 'T' && !time) {
            time = true;
            ++at;
            continue;
        }
        // The number is whatever stands between here and the next unit letter, and ReadDouble
        // judges it. Years have no letter in the list, so "P1Y" ends here.
        const std::size_t unit = text.find_first_of("DHMS", at);
        if (unit == std::string_view::npos || unit == at) {
            return std::nullopt;
        }
        std::optional<double> number = ReadDouble(text.substr(at, unit - at));
        // D must stand before the T and the other units after it. "P1M", a month, is thus refused
        // while "PT1M" is a minute. The bound on each number, with at most 64 characters of text,
        // keeps the sum far within a long long.
        if (!number || *number < 0 || *number > 1e7 || (text[unit] == 'D') == time) {
            return std::nullopt;
        }
        const double seconds[] = {86400, 3600, 60, 1};
        // The position of the letter in "DHMS" picks its length in seconds: "P0DT10S" adds 0 *
        // 86400 and 10 * 1, which gives 10000 ms.
        total += *number * seconds[std::string_view("DHMS").find(text[unit])];
        any = true;
        at = unit + 1;
    }
    if (!any) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(static_cast<long long>(std::llround(total * 1000)));
}

// Compares host names as written, without regard to case and without resolving them: a name and
// the address it stands for count as different. The strings are taken by value because they are
// lowered in place. Two empty hosts do not match, so a URL without a readable host is refused.
bool SameHost(std::string a, std::string b) {
    const auto lower = [](std::string& text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    };
    lower(a);
    lower(b);
    return !a.empty() && a == b;
}

}  // namespace

OnvifClient::OnvifClient(Options options) : options_(std::move(options)) {}

// Overwrites the password before its memory is given back, so that it does not linger in freed
// storage.
OnvifClient::~OnvifClient() {
    morvane::proof::Wipe(options_.password);
}

// The last field points into this object, so the returned value must not outlive the client.
HttpAccess OnvifClient::Access() const {
    return {options_.user, options_.password, options_.allowBasicAuth, options_.tlsFingerprint,
            &httpLoginAsked_};
}

// The one way out for SOAP requests. Without signed_ the envelope has an empty Header. If answered
// is given, it tells whether the camera was reached at all, which separates a refusal from
// silence.
Result<SoapReply> OnvifClient::Call(const std::string& url, std::string_view nameSpace,
                                    std::string_view operation, const std::string& body, bool signed_,
                                    bool* answered) {
    std::string header;
    if (signed_) {
        // Built anew for each request, with its own nonce and time. The offset moves the created
        // time onto the camera's clock; devices commonly refuse a token whose time is too far from
        // their own.
        header =
            SecurityHeader(options_.user, options_.password, std::chrono::system_clock::now() + clockOffset_);
        // This return leaves answered untouched, so a caller that passes it must set it
        // beforehand.
        if (header.empty()) {
            return Result<SoapReply>::Failure(Failed(operation, "no random numbers for the log-in"));
        }
    }
    const std::string action = std::string(nameSpace) + "/" + std::string(operation);
    const HttpAnswer answer = PostSoap(url, action, Envelope(header, body), Access(), options_.limits);
    // Wiped ahead of the returns below, so it also happens when the camera was not reached.
    morvane::proof::Wipe(header);
    if (answered != nullptr) {
        *answered = answer.reached;
    }
    if (!answer.reached) {
        return Result<SoapReply>::Failure(Failed(operation, answer.error));
    }
    // The HTTP status goes along with the body instead of being judged here, since SOAP faults
    // commonly arrive with an error status and still carry a readable reason.
    return ReadSoapReply(nameSpace, operation, answer.status, answer.body);
}

// The order matters: the clock offset is needed to sign what follows, and the service addresses
// are needed to ask for profiles and ranges. The first failure ends it and is returned; members
// filled by then keep their values.
Result<Done> OnvifClient::Connect() {
    if (Result<Done> clock = ReadClock(); !clock) {
        return clock;
    }
    if (Result<Done> services = ReadServiceAddresses(); !services) {
        return services;
    }
    Result<SoapReply> information =
        Call(options_.deviceUrl, ns::kDevice, "GetDeviceInformation", "<tds:GetDeviceInformation/>");
    if (!information) {
        return Result<Done>::Failure(information.Error());
    }
    device_.manufacturer = TextOf(Child(information->response, ns::kDevice, "Manufacturer"));
    device_.model = TextOf(Child(information->response, ns::kDevice, "Model"));
    device_.serialNumber = TextOf(Child(information->response, ns::kDevice, "SerialNumber"));
    return ReadProfile();
}

Result<Done> OnvifClient::ReadClock() {
    // Asked without a log-in: the Created time of every later request depends on it.
    Result<SoapReply> reply =
        Call(options_.deviceUrl, ns::kDevice, "GetSystemDateAndTime", "<tds:GetSystemDateAndTime/>", false);
    if (!reply) {
        return Result<Done>::Failure(reply.Error());
    }
    // Taken right after the answer has arrived, so that the offset compares the camera's time with
    // a moment close to it.
    const auto received = std::chrono::system_clock::now();
    Result<std::chrono::system_clock::time_point> device = ReadDeviceTime(reply->response);
    if (!device) {
        return Result<Done>::Failure(device.Error());
    }
    // The device counts whole seconds: half a second is the likeliest fraction it did not say.
    clockOffset_ = std::chrono::duration_cast<std::chrono::milliseconds>(*device - received) +
                   std::chrono::milliseconds(500);
    // Small differences count as agreement, since whole seconds and travel time alone can cause
    // them. A camera saying 12:00:05 at 12:00:05.200 gives -200 + 500 = 300 ms, which becomes
    // zero; one saying 12:00:10 gives 5300 ms, which is kept.
    if (std::chrono::abs(clockOffset_) < std::chrono::seconds(2)) {
        clockOffset_ = std::chrono::milliseconds(0);
    }
    return Done{};
}

// Fills mediaUrl_ and ptzUrl_ from GetCapabilities, or from GetServices if the first request
// fails. Both must be found: profiles come from the media service, movements go to the PTZ
// service.
Result<Done> OnvifClient::ReadServiceAddresses() {
    Result<SoapReply> capabilities =
        Call(options_.deviceUrl, ns::kDevice, "GetCapabilities",
             "<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>");
    if (capabilities) {
        const pugi::xml_node all = Child(capabilities->response, ns::kDevice, "Capabilities");
        mediaUrl_ = TextOf(Child(Child(all, ns::kSchema, "Media"), ns::kSchema, "XAddr"));
        ptzUrl_ = TextOf(Child(Child(all, ns::kSchema, "PTZ"), ns::kSchema, "XAddr"));
    } else {
        // Newer devices may offer only GetServices.
        Result<SoapReply> services =
            Call(options_.deviceUrl, ns::kDevice, "GetServices",
                 "<tds:GetServices><tds:IncludeCapability>false</tds:IncludeCapability></tds:GetServices>");
        if (!services) {
            // With both requests failed, the error of the first is the one reported.
            return Result<Done>::Failure(capabilities.Error());
        }
        for (const pugi::xml_node& service : Children(services->response, ns::kDevice, "Service")) {
            const std::string nameSpace = TextOf(Child(service, ns::kDevice, "Namespace"));
            const std::string address = TextOf(Child(service, ns::kDevice, "XAddr"));
            // GetServices identifies a service by its namespace, where GetCapabilities has a named
            // element for each. Other services in the list are passed over.
            if (nameSpace == ns::kMedia) {
                mediaUrl_ = address;
            } else if (nameSpace == ns::kPtz) {
                ptzUrl_ = address;
            }
        }
    }
    // Asks for a host and not just for some text, so an address without a usable host fails here
    // and not at the first request sent to it.
    if (HostOf(mediaUrl_).empty()) {
        return Result<Done>::Failure(Failed("GetCapabilities", "the camera names no media service"));
    }
    if (HostOf(ptzUrl_).empty()) {
        return Result<Done>::Failure(Failed("GetCapabilities", "the camera names no PTZ service"));
    }
    return Done{};
}

// Settles on the first profile that has a PTZ configuration and is wanted, then goes on to its
// ranges. The other operations name this profile by profileToken_.
Result<Done> OnvifClient::ReadProfile() {
    Result<SoapReply> profiles = Call(mediaUrl_, ns::kMedia, "GetProfiles", "<trt:GetProfiles/>");
    if (!profiles) {
        return Result<Done>::Failure(profiles.Error());
    }
    std::string there;  // the profiles for a message, those without PTZ so marked
    for (const pugi::xml_node& profile : Children(profiles->response, ns::kMedia, "Profiles")) {
        const pugi::xml_node configuration = Child(profile, ns::kSchema, "PTZConfiguration");
        const std::string token = profile.attribute("token").value();
        // Without a profile in the settings any profile with a token will do; one without a token
        // could not be named in later requests. A profile in the settings must match exactly.
        const bool wanted = options_.profile.empty() ? !token.empty() : token == options_.profile;
        if (configuration && wanted) {
            profileToken_ = token;
            // The configuration is a handle into the profiles answer, so that answer has to stay
            // alive until ReadRanges returns.
            return ReadRanges(configuration.attribute("token").value(), configuration);
        }
        // Tested before adding, so the list can pass 1000 characters by one entry; it only keeps
        // the error text short when a camera sends very many profiles.
        if (there.size() < 1000) {
            there += (there.empty() ? "" : ", ") + RequestLog::CutText(token, 100) +
                     (configuration ? "" : " (no PTZ configuration)");
        }
    }
    if (there.empty()) {
        there = "none";
    }
    if (options_.profile.empty()) {
        return Result<Done>::Failure(
            Failed("GetProfiles", "no profile has a PTZ configuration (the profiles: " + there + ")"));
    }
    return Result<Done>::Failure(Failed("GetProfiles", "the profile \"" +
                                                           RequestLog::CutText(options_.profile, 100) +
                                                           "\" of the settings is not one with a PTZ "
                                                           "configuration (the profiles: " +
                                                           there + ")"));
}

// Collects the position ranges that AbsoluteMove clamps to, from up to two sources. A refused
// GetConfigurationOptions is not fatal as long as the configuration itself declares pan and tilt
// limits.
Result<Done> OnvifClient::ReadRanges(const std::string& configurationToken,
                                     const pugi::xml_node& configuration) {
    const auto generic = [](const pugi::xml_node& space, std::string_view uri) {
        return TextOf(Child(space, ns::kSchema, "URI")) == uri;
    };
    // The spaces the node offers, narrowed by the limits of the configuration where it has them.
    Result<SoapReply> options =
        Call(ptzUrl_, ns::kPtz, "GetConfigurationOptions",
             "<tptz:GetConfigurationOptions><tptz:ConfigurationToken>" + Escape(configurationToken) +
                 "</tptz:ConfigurationToken></tptz:GetConfigurationOptions>");
    // The order counts: the loop below writes each source over the one before, so the limits of
    // the configuration have the last word. Options of -1 to 1 followed by limits of -0.5 to 0.5
    // leave -0.5 to 0.5.
    std::vector<std::pair<pugi::xml_node, pugi::xml_node>> sources;  // pan-tilt range, zoom range
    if (options) {
        const pugi::xml_node spaces =
            Child(Child(options->response, ns::kPtz, "PTZConfigurationOptions"), ns::kSchema, "Spaces");
        pugi::xml_node panTilt;
        pugi::xml_node zoom;
        for (const pugi::xml_node& space : Children(spaces, ns::kSchema, "AbsolutePanTiltPositionSpace")) {
            if (generic(space, ns::kPanTiltPositionSpace)) {
                panTilt = space;
            }
        }
        for (const pugi::xml_node& space : Children(spaces, ns::kSchema, "AbsoluteZoomPositionSpace")) {
            if (generic(space, ns::kZoomPositionSpace)) {
                zoom = space;
            }
        }
        // Either node may be null when the camera does not offer that generic space; the loop
        // below then skips it.
        sources.emplace_back(panTilt, zoom);
        ReadSpaces(spaces);
        const pugi::xml_node timeout =
            Child(Child(options->response, ns::kPtz, "PTZConfigurationOptions"), ns::kSchema, "PTZTimeout");
        const std::optional<std::chrono::milliseconds> low =
            ReadFineDuration(TextOf(Child(timeout, ns::kSchema, "Min")));
        const std::optional<std::chrono::milliseconds> high =
            ReadFineDuration(TextOf(Child(timeout, ns::kSchema, "Max")));
        // Taken only as a pair and in order, because ContinuousMove passes both ends to
        // std::clamp. Otherwise the bounds stay as they were.
        if (low && high && *low <= *high) {
            spaces_.timeoutLow = *low;
            spaces_.timeoutHigh = *high;
        }
    } else {
        // Without an answer nothing is known about the spaces, so absolute moves are assumed
        // possible; the flags for relative and continuous moves are left alone.
        spaces_.absolutePanTilt = spaces_.absoluteZoom = true;
    }
    sources.emplace_back(Child(Child(configuration, ns::kSchema, "PanTiltLimits"), ns::kSchema, "Range"),
                         Child(Child(configuration, ns::kSchema, "ZoomLimits"), ns::kSchema, "Range"));
    // Tells whether pan and tilt ranges came from a source; a zoom range alone does not count.
    bool declared = false;
    for (const auto& [panTilt, zoom] : sources) {
        if (panTilt) {
            std::optional<std::pair<double, double>> x = ReadRange(Child(panTilt, ns::kSchema, "XRange"));
            std::optional<std::pair<double, double>> y = ReadRange(Child(panTilt, ns::kSchema, "YRange"));
            // A range that is present but unusable ends the connection attempt: absolute positions
            // could not be bounded by it. ReadSpaces is more lenient with the ranges of
            // translations and velocities.
            if (!x || !y) {
                return Result<Done>::Failure(Failed(
                    "GetConfigurationOptions", "the pan and tilt ranges are missing, empty or not sensible"));
            }
            std::tie(ranges_.panLow, ranges_.panHigh) = *x;
            std::tie(ranges_.tiltLow, ranges_.tiltHigh) = *y;
            declared = true;
        }
        // Zoom is optional: if a source has none, the range held so far stays.
        if (zoom) {
            std::optional<std::pair<double, double>> x = ReadRange(Child(zoom, ns::kSchema, "XRange"));
            if (!x) {
                return Result<Done>::Failure(
                    Failed("GetConfigurationOptions", "the zoom range is missing, empty or not sensible"));
            }
            std::tie(ranges_.zoomLow, ranges_.zoomHigh) = *x;
        }
    }
    // With neither an options answer nor pan and tilt limits there is no range to rely on, so the
    // error of the options request is handed on.
    if (!declared && !options) {
        return Result<Done>::Failure(options.Error());
    }
    return Done{};
}

// Records which generic spaces the camera offers for each kind of move, and the ranges it declares
// for translations and velocities. Position ranges are left to ReadRanges, which also weighs the
// limits of the configuration.
void OnvifClient::ReadSpaces(const pugi::xml_node& spaces) {
    spaces_.absolutePanTilt = GenericSpace(spaces, "AbsolutePanTiltPositionSpace", ns::kPanTiltPositionSpace);
    spaces_.absoluteZoom = GenericSpace(spaces, "AbsoluteZoomPositionSpace", ns::kZoomPositionSpace);
    // A declared range that makes no sense leaves the generic one: these only bound what is sent.
    const auto read = [](const pugi::xml_node& space, const char* range, double& low, double& high) {
        // Both ends change together or not at all, so a half-readable range cannot mix with the
        // earlier values.
        if (std::optional<std::pair<double, double>> declared = ReadRange(Child(space, ns::kSchema, range))) {
            std::tie(low, high) = *declared;
        }
    };
    const auto kind = [&](const char* panTiltElement, std::string_view panTiltUri, const char* zoomElement,
                          std::string_view zoomUri, bool& panTilt, bool& zoom, DeclaredRanges& ranges) {
        const pugi::xml_node panTiltSpace = GenericSpace(spaces, panTiltElement, panTiltUri);
        const pugi::xml_node zoomSpace = GenericSpace(spaces, zoomElement, zoomUri);
        // The flags follow from the space being listed, whether or not its range can be read; in
        // that case the move counts as offered with the range already held.
        panTilt = panTiltSpace;
        zoom = zoomSpace;
        read(panTiltSpace, "XRange", ranges.panLow, ranges.panHigh);
        read(panTiltSpace, "YRange", ranges.tiltLow, ranges.tiltHigh);
        read(zoomSpace, "XRange", ranges.zoomLow, ranges.zoomHigh);
    };
    kind("RelativePanTiltTranslationSpace", ns::kPanTiltTranslationSpace, "RelativeZoomTranslationSpace",
         ns::kZoomTranslationSpace, spaces_.relativePanTilt, spaces_.relativeZoom, spaces_.translation);
    kind("ContinuousPanTiltVelocitySpace", ns::kPanTiltVelocitySpace, "ContinuousZoomVelocitySpace",
         ns::kZoomVelocitySpace, spaces_.continuousPanTilt, spaces_.continuousZoom, spaces_.velocity);
}

// The prefix is a parameter because each service expects the element in its own namespace: tptz
// for PTZ requests, trt for media ones.
std::string OnvifClient::ProfileElement(const char* prefix) const {
    const std::string name = std::string(prefix) + ":ProfileToken";
    return Element(name.c_str(), Escape(profileToken_));
}

Result<DeviceStatus> OnvifClient::GetStatus() {
    Result<SoapReply> reply =
        Call(ptzUrl_, ns::kPtz, "GetStatus", Element("tptz:GetStatus", ProfileElement("tptz")));
    if (!reply) {
        return Result<DeviceStatus>::Failure(reply.Error());
    }
    return ReadStatus(reply->response);
}

Result<Done> OnvifClient::AbsoluteMove(const GenericPosition& target) {
    // Only finite numbers within the declared ranges leave for the camera.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.zoom)) {
        return Result<Done>::Failure(Failed("AbsoluteMove", "the position is no finite number"));
    }
    // The finite check has to come first: std::clamp would let NaN through and would quietly turn
    // an infinity into an end of the range. With a range of -1 to 1, an x of 1.2 is sent as 1.
    const GenericPosition within{std::clamp(target.x, ranges_.panLow, ranges_.panHigh),
                                 std::clamp(target.y, ranges_.tiltLow, ranges_.tiltHigh),
                                 std::clamp(target.zoom, ranges_.zoomLow, ranges_.zoomHigh)};
    const std::string position =
        "<tt:PanTilt x=\"" + FormatNumber(within.x) + "\" y=\"" + FormatNumber(within.y) + "\" space=\"" +
        std::string(ns::kPanTiltPositionSpace) + "\"/><tt:Zoom x=\"" + FormatNumber(within.zoom) +
        "\" space=\"" + std::string(ns::kZoomPositionSpace) + "\"/>";
    Result<SoapReply> reply =
        Call(ptzUrl_, ns::kPtz, "AbsoluteMove",
             Element("tptz:AbsoluteMove", ProfileElement("tptz") + Element("tptz:Position", position)));
    // Success means that the camera accepted the command, not that it has arrived; GetStatus is
    // the way to follow the movement.
    return reply ? Result<Done>(Done{}) : Result<Done>::Failure(reply.Error());
}

// The variant for a vector whose parts are optional: only those that are set are clamped and sent,
// so zoom can be moved without naming a pan and tilt position.
Result<Done> OnvifClient::AbsoluteMove(const PtzVector& target) {
    if (!Finite(target)) {
        return Result<Done>::Failure(Failed("AbsoluteMove", "the position is no finite number"));
    }
    // Starts with neither part set, so a part missing from the target is missing from the request
    // as well.
    PtzVector within;
    if (target.panTilt) {
        within.panTilt = std::pair{std::clamp(target.panTilt->first, ranges_.panLow, ranges_.panHigh),
                                   std::clamp(target.panTilt->second, ranges_.tiltLow, ranges_.tiltHigh)};
    }
    if (target.zoom) {
        within.zoom = std::clamp(*target.zoom, ranges_.zoomLow, ranges_.zoomHigh);
    }
    Result<SoapReply> reply = Call(
        ptzUrl_, ns::kPtz, "AbsoluteMove",
        Element("tptz:AbsoluteMove",
                ProfileElement("tptz") + Element("tptz:Position", VectorXml(within, ns::kPanTiltPositionSpace,
                                                                            ns::kZoomPositionSpace))));
    return reply ? Result<Done>(Done{}) : Result<Done>::Failure(reply.Error());
}

// The translation is sent as given once it is known to be finite. It is not clamped to
// spaces_.translation here, so any bounding is up to the caller.
Result<Done> OnvifClient::RelativeMove(const PtzVector& translation) {
    if (!Finite(translation)) {
        return Result<Done>::Failure(Failed("RelativeMove", "the translation is no finite number"));
    }
    Result<SoapReply> reply =
        Call(ptzUrl_, ns::kPtz, "RelativeMove",
             Element("tptz:RelativeMove",
                     ProfileElement("tptz") +
                         Element("tptz:Translation", VectorXml(translation, ns::kPanTiltTranslationSpace,
                                                               ns::kZoomTranslationSpace))));
    return reply ? Result<Done>(Done{}) : Result<Done>::Failure(reply.Error());
}

Result<Done> OnvifClient::ContinuousMove(const PtzVector& velocity, std::chrono::milliseconds timeout) {
    if (!Finite(velocity)) {
        return Result<Done>::Failure(Failed("ContinuousMove", "the velocity is no finite number"));
    }
    // A high end of zero means that no bounds are known, and the timeout goes out unclamped. With
    // bounds of 1 s to 10 s, a timeout of 500 ms becomes 1000 ms and is written "PT1S".
    const std::chrono::milliseconds within =
        spaces_.timeoutHigh.count() > 0 ? std::clamp(timeout, spaces_.timeoutLow, spaces_.timeoutHigh)
                                        : timeout;
    // The timeout makes the camera end the movement by itself, so it does not run on if no Stop
    // follows. Velocity stands before Timeout because the ONVIF schema fixes the order of the
    // elements.
    Result<SoapReply> reply =
        Call(ptzUrl_, ns::kPtz, "ContinuousMove",
             Element("tptz:ContinuousMove",
                     ProfileElement("tptz") +
                         Element("tptz:Velocity",
                                 VectorXml(velocity, ns::kPanTiltVelocitySpace, ns::kZoomVelocitySpace)) +
                         Element("tptz:Timeout", DurationText(within))));
    return reply ? Result<Done>(Done{}) : Result<Done>::Failure(reply.Error());
}

Result<Done> OnvifClient::Stop() {
    return Stop(true, true);
}

// Both flags are written even when false, because ONVIF takes a missing flag as a wish to stop
// that movement too: leaving out Zoom would end a zoom that was meant to go on.
Result<Done> OnvifClient::Stop(bool panTilt, bool zoom) {
    Result<SoapReply> reply = Call(
        ptzUrl_, ns::kPtz, "Stop",
        Element("tptz:Stop", ProfileElement("tptz") + Element("tptz:PanTilt", panTilt ? "true" : "false") +
                                 Element("tptz:Zoom", zoom ? "true" : "false")));
    return reply ? Result<Done>(Done{}) : Result<Done>::Failure(reply.Error());
}

// An empty token asks the camera for a new preset; a given one overwrites the preset it names. The
// returned token is the one from the camera's answer, and that is what GotoPreset and RemovePreset
// need.
Result<std::string> OnvifClient::SetPreset(const std::string& name, const std::string& token) {
    std::string body = ProfileElement("tptz") + Element("tptz:PresetName", Escape(name));
    if (!token.empty()) {
        body += Element("tptz:PresetToken", Escape(token));
    }
    Result<SoapReply> reply = Call(ptzUrl_, ns::kPtz, "SetPreset", Element("tptz:SetPreset", body));
    if (!reply) {
        return Result<std::string>::Failure(reply.Error());
    }
    std::string saved = TextOf(Child(reply->response, ns::kPtz, "PresetToken"));
    // Without a token the preset could not be addressed later, so an otherwise successful answer
    // counts as a failure.
    if (saved.empty()) {
        return Result<std::string>::Failure(Failed("SetPreset", "the answer names no preset token"));
    }
    return saved;
}

// The token is the camera's name for the preset, not the text shown to users; it is escaped
// because a device may put any characters in it.
Result<Done> OnvifClient::RemovePreset(const std::string& token) {
    Result<SoapReply> reply = Call(
        ptzUrl_, ns::kPtz, "RemovePreset",
        Element("tptz:RemovePreset", ProfileElement("tptz") + Element("tptz:PresetToken", Escape(token))));
    return reply ? Result<Done>(Done{}) : Result<Done>::Failure(reply.Error());
}

Result<std::vector<DevicePreset>> OnvifClient::GetPresets() {
    Result<SoapReply> reply =
        Call(ptzUrl_, ns::kPtz, "GetPresets", Element("tptz:GetPresets", ProfileElement("tptz")));
    if (!reply) {
        return Result<std::vector<DevicePreset>>::Failure(reply.Error());
    }
    return ReadPresets(reply->response);
}

Result<Done> OnvifClient::GotoPreset(const std::string& token) {
    Result<SoapReply> reply =
        Call(ptzUrl_, ns::kPtz, "GotoPreset",
             Element("tptz:GotoPreset", ProfileElement("tptz") + Element("tptz:PresetToken", Escape(token))));
    return reply ? Result<Done>(Done{}) : Result<Done>::Failure(reply.Error());
}

// Reads the tours of the chosen profile; their tokens are what OperatePresetTour takes.
Result<std::vector<DeviceTour>> OnvifClient::GetPresetTours() {
    Result<SoapReply> reply =
        Call(ptzUrl_, ns::kPtz, "GetPresetTours", Element("tptz:GetPresetTours", ProfileElement("tptz")));
    if (!reply) {
        return Result<std::vector<DeviceTour>>::Failure(reply.Error());
    }
    return ReadPresetTours(reply->response);
}

// The token is escaped but the operation is not, so it must be one of the plain words ONVIF
// defines, such as "Start" or "Stop", and not free text.
Result<Done> OnvifClient::OperatePresetTour(const std::string& token, std::string_view operation) {
    Result<SoapReply> reply =
        Call(ptzUrl_, ns::kPtz, "OperatePresetTour",
             Element("tptz:OperatePresetTour", ProfileElement("tptz") +
                                                   Element("tptz:PresetTourToken", Escape(token)) +
                                                   Element("tptz:Operation", std::string(operation))));
    return reply ? Result<Done>(Done{}) : Result<Done>::Failure(reply.Error());
}

Result<std::string> OnvifClient::GetSnapshotUri() {
    Result<SoapReply> reply =
        Call(mediaUrl_, ns::kMedia, "GetSnapshotUri", Element("trt:GetSnapshotUri", ProfileElement("trt")));
    if (!reply) {
        return Result<std::string>::Failure(reply.Error());
    }
    std::string uri = TextOf(Child(Child(reply->response, ns::kMedia, "MediaUri"), ns::kSchema, "Uri"));
    // Only a URI with a host is handed on. Whether that host is the camera's own is checked in
    // FetchSnapshot, before the password is used.
    if (HostOf(uri).empty()) {
        return Result<std::string>::Failure(Failed("GetSnapshotUri", "the answer holds no http URI"));
    }
    return uri;
}

// Three outcomes: a failure when the camera did not answer, an empty optional when it answered
// without giving a stream, and otherwise what PassableStreamUri makes of the URI in the answer.
Result<std::optional<std::string>> OnvifClient::GetStreamUri() {
    const std::string setup =
        Element("trt:StreamSetup", Element("tt:Stream", "RTP-Unicast") +
                                       Element("tt:Transport", Element("tt:Protocol", "RTSP")));
    // Has to start as false: Call leaves it alone when it fails before sending, and that case must
    // count as not answered.
    bool answered = false;
    Result<SoapReply> reply =
        Call(mediaUrl_, ns::kMedia, "GetStreamUri",
             Element("trt:GetStreamUri", setup + ProfileElement("trt")), true, &answered);
    if (!reply) {
        // A camera that answers with a fault has no stream for us; one that does not answer may have one.
        if (!answered) {
            return Result<std::optional<std::string>>::Failure(reply.Error());
        }
        return std::optional<std::string>();
    }
    return PassableStreamUri(
        TextOf(Child(Child(reply->response, ns::kMedia, "MediaUri"), ns::kSchema, "Uri")));
}

// Fetches the picture at an address that the camera itself supplied, and checks the host first
// because the request carries the log-in.
Result<std::string> OnvifClient::FetchSnapshot(const std::string& uri) {
    if (!SameHost(HostOf(uri), HostOf(options_.deviceUrl))) {
        return Result<std::string>::Failure(
            "the snapshot is on another host than the camera; the ONVIF password is not sent there");
    }
    // Works on a copy, so the larger body limit holds for this picture only and SOAP answers keep
    // theirs.
    HttpLimits limits = options_.limits;
    limits.maxBodyBytes = kMaxPictureBytes;
    HttpAnswer answer = GetWithLogin(uri, Access(), limits);
    if (!answer.reached) {
        return Result<std::string>::Failure("snapshot: " + answer.error);
    }
    // Only 200 counts as a picture; other answers, including redirects and other 2xx codes, become
    // errors with their number.
    if (answer.status != 200) {
        return Result<std::string>::Failure("snapshot: HTTP " + std::to_string(answer.status));
    }
    const std::string_view body = answer.body;
    // A JPEG begins with the bytes FF D8 and then the FF of its next marker, so an error page sent
    // with status 200 is caught here. The casts are needed because a signed char holding FF would
    // compare as -1 and not as 255.
    if (body.size() < 3 || static_cast<unsigned char>(body[0]) != 0xFF ||
        static_cast<unsigned char>(body[1]) != 0xD8 || static_cast<unsigned char>(body[2]) != 0xFF) {
        return Result<std::string>::Failure("snapshot: the camera's picture is not a JPEG");
    }
    // Moves the bytes out instead of copying up to 16 MiB. The view above refers to the same
    // string and must not be used after this.
    return std::move(answer.body);
}

}  // namespace kelomira::camera::onvif
