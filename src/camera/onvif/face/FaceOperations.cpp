// The operations of the ONVIF face: device, media and PTZ services over the simulated camera.
#include <ctime>

#include "onvif/SoapXml.h"
#include "onvif/WsSecurity.h"
#include "onvif/face/OnvifFace.h"

namespace kelomira::camera::onvif {

namespace {

// ProfileXml writes this token and CheckProfile demands it back. The token is the whole identity
// of the one profile; no list of profiles is kept anywhere in these operations.
constexpr const char* kProfileToken = "Profile_1";
// Written both as the node's own token and as the NodeToken of the PTZ configuration; a client
// follows that link from the configuration to the node.
constexpr const char* kNodeToken = "PtzNode_1";
constexpr const char* kConfigurationToken = "PtzConfig_1";
// Has to stay equal to kSourceToken in FaceMedia.cpp: the source configuration there refers to the
// source listed here, and a client joins the two by this text.
constexpr const char* kVideoSourceToken = "VideoSource_1";

// Local to this file, like its twin in FaceMedia.cpp, so a change to one does not reach the other.
// text is not escaped, since it is often markup itself; names and other settings go through Escape
// first.
std::string Element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + text + "</" + name + ">";
}

// The counterpart of IntRange for the position spaces, whose limits are fractions.
std::string RangeXml(const char* name, double low, double high) {
    return Element(name, Element("tt:Min", FormatNumber(low)) + Element("tt:Max", FormatNumber(high)));
}

// A token that names an entry by its number from 1; nullopt for anything else.
std::optional<int32_t> ReadNumberToken(const std::string& token) {
    // Nine digits at most keep the value to 999999999, below the int32_t limit of 2147483647, so
    // stoi cannot overflow and throw. Allowing digits alone rules out signs, blanks and trailing
    // text. "007" reads as 7, and "0" passes too, so a caller that counts from 1 has to deal with
    // it.
    if (token.empty() || token.size() > 9 || token.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoi(token);
}

// A missing attribute and one that is not a number both give nullopt, so AbsoluteMove needs a
// single test for each value.
std::optional<double> Attribute(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? ReadDouble(attribute.value()) : std::nullopt;
}

// What each service can do, as GetServiceCapabilities and GetServices with IncludeCapability say it: only
// what the face implements. The log-in is WS-UsernameToken, with HTTP Digest where the face is set to ask
// for it; there is no stream yet.
std::string DeviceServiceCapabilitiesXml(bool httpDigest) {
    // HttpDigest is the one value that varies. The std::string around the choice makes each + join
    // strings, as a literal and a char pointer cannot be added.
    return "<tds:Capabilities>"
           "<tds:Network IPFilter=\"false\" ZeroConfiguration=\"false\" IPVersion6=\"false\" "
           "DynDNS=\"false\" Dot11Configuration=\"false\" HostnameFromDHCP=\"false\" NTP=\"0\"/>"
           "<tds:Security TLS1.0=\"false\" TLS1.1=\"false\" TLS1.2=\"false\" OnboardKeyGeneration=\"false\" "
           "AccessPolicyConfig=\"false\" DefaultAccessPolicy=\"false\" Dot1X=\"false\" "
           "RemoteUserHandling=\"false\" X.509Token=\"false\" SAMLToken=\"false\" KerberosToken=\"false\" "
           "UsernameToken=\"true\" HttpDigest=\"" +
           std::string(httpDigest ? "true" : "false") +
           "\" RELToken=\"false\"/>"
           "<tds:System DiscoveryResolve=\"false\" DiscoveryBye=\"false\" RemoteDiscovery=\"false\" "
           "SystemBackup=\"false\" SystemLogging=\"false\" FirmwareUpgrade=\"false\" "
           "HttpFirmwareUpgrade=\"false\" HttpSystemBackup=\"false\" HttpSystemLogging=\"false\" "
           "HttpSupportInformation=\"false\"/>"
           "</tds:Capabilities>";
}

// With a stream: RTP over UDP, or interleaved in the RTSP connection.
std::string MediaServiceCapabilitiesXml(bool streaming) {
    // The blank at the end matters: the next attribute follows directly in the text and would
    // otherwise run into this one.
    const std::string rtsp = streaming ? "RTP_RTSP_TCP=\"true\" " : "RTP_RTSP_TCP=\"false\" ";
    // The negative of the flag above: both come from streaming, so exactly one of RTP_RTSP_TCP and
    // NoRTSPStreaming is true.
    const std::string none = streaming ? "NoRTSPStreaming=\"false\"" : "NoRTSPStreaming=\"true\"";
    return "<trt:Capabilities SnapshotUri=\"true\" Rotation=\"false\" VideoSourceMode=\"false\" "
           "OSD=\"false\">"
           "<trt:ProfileCapabilities MaximumNumberOfProfiles=\"1\"/>"
           "<trt:StreamingCapabilities RTPMulticast=\"false\" RTP_TCP=\"false\" " +
           rtsp + "NonAggregateControl=\"false\" " + none +
           "/>"
           "</trt:Capabilities>";
}

// The two true flags are a promise that GetStatus keeps by writing both a tt:Position and a
// tt:MoveStatus. If either were dropped there, its flag would have to change here.
std::string PtzServiceCapabilitiesXml() {
    return "<tptz:Capabilities EFlip=\"false\" Reverse=\"false\" GetCompatibleConfigurations=\"false\" "
           "MoveStatus=\"true\" StatusPosition=\"true\"/>";
}

}  // namespace

// Returns the refusal to send, or nullopt when the request may go on; callers return a refusal at
// once. PTZ and media requests both come through here and carry the token in their own service's
// namespace, so a match in either is enough. A request without the token matches neither and is
// refused.
std::optional<OnvifFace::Answer> OnvifFace::CheckProfile(const pugi::xml_node& request) const {
    if (TextOf(Child(request, ns::kPtz, "ProfileToken")) != kProfileToken &&
        TextOf(Child(request, ns::kMedia, "ProfileToken")) != kProfileToken) {
        return InvalidArgument("NoProfile", "No such profile");
    }
    return std::nullopt;
}

// Positions are kept in the camera's own units and leave only in the generic ones, converted by
// mapping_. GetStatus and GetPresets share this method and differ only in the tag passed as
// element, so a preset's position and the current one can be compared directly.
std::string OnvifFace::PositionXml(const char* element, const PtzPosition& position) const {
    const GenericPosition generic = mapping_.ToGeneric(position);
    std::string xml = std::string("<") + element + ">";
    xml += "<tt:PanTilt x=\"" + FormatNumber(generic.x) + "\" y=\"" + FormatNumber(generic.y) +
           "\" space=\"" + std::string(ns::kPanTiltPositionSpace) + "\"/>";
    xml += "<tt:Zoom x=\"" + FormatNumber(generic.zoom) + "\" space=\"" +
           std::string(ns::kZoomPositionSpace) + "\"/>";
    xml += std::string("</") + element + ">";
    return xml;
}

// Describes what the head can do. The ranges come from mapping_, which also converts the targets
// of AbsoluteMove, so the limits a client reads and the conversion it meets have one source. With
// absoluteMoves off, the absolute spaces are left out and only those of MotionSpacesXml remain.
std::string OnvifFace::NodeXml() const {
    // Pan is the x of the generic space and tilt its y; zoom has a single axis, so it carries an
    // XRange only.
    const std::string spaces = Element("tt:AbsolutePanTiltPositionSpace",
                                       Element("tt:URI", std::string(ns::kPanTiltPositionSpace)) +
                                           RangeXml("tt:XRange", mapping_.pan.low, mapping_.pan.high) +
                                           RangeXml("tt:YRange", mapping_.tilt.low, mapping_.tilt.high)) +
                               Element("tt:AbsoluteZoomPositionSpace",
                                       Element("tt:URI", std::string(ns::kZoomPositionSpace)) +
                                           RangeXml("tt:XRange", mapping_.zoom.low, mapping_.zoom.high));
    // The counts are PtzModel's own constants, so a change of a limit there shows up here without
    // an edit. The only tour operations listed are Start and Stop, the two that OperatePresetTour
    // accepts; a new one has to be added in both places.
    return "<tptz:PTZNode token=\"" + std::string(kNodeToken) + "\" FixedHomePosition=\"false\">" +
           Element("tt:Name", "PTZ") +
           Element("tt:SupportedPTZSpaces",
                   (settings_.absoluteMoves ? spaces : std::string()) + MotionSpacesXml()) +
           Element("tt:MaximumNumberOfPresets", std::to_string(PtzModel::kMaxPresets)) +
           Element("tt:HomeSupported", "true") +
           Element("tt:Extension",
                   Element("tt:SupportedPresetTour",
                           Element("tt:MaximumNumberOfPresetTours", std::to_string(PtzModel::kMaxTours)) +
                               Element("tt:PTZPresetTourOperation", "Start") +
                               Element("tt:PTZPresetTourOperation", "Stop"))) +
           "</tptz:PTZNode>";
}

// Used in a profile and in the PTZ service's own answers, which differ in the tag given as
// element. The limits are written even when absoluteMoves is off; only the two default position
// spaces depend on it.
std::string OnvifFace::ConfigurationXml(const char* element) const {
    const std::string panTilt =
        Element("tt:Range", Element("tt:URI", std::string(ns::kPanTiltPositionSpace)) +
                                RangeXml("tt:XRange", mapping_.pan.low, mapping_.pan.high) +
                                RangeXml("tt:YRange", mapping_.tilt.low, mapping_.tilt.high));
    const std::string zoom =
        Element("tt:Range", Element("tt:URI", std::string(ns::kZoomPositionSpace)) +
                                RangeXml("tt:XRange", mapping_.zoom.low, mapping_.zoom.high));
    // "PantTilt" in the element name below is how the ONVIF schema itself spells it. Correcting it
    // would give an element that clients do not know.
    return std::string("<") + element + " token=\"" + kConfigurationToken + "\">" +
           Element("tt:Name", "PTZ") + Element("tt:UseCount", "1") + Element("tt:NodeToken", kNodeToken) +
           (settings_.absoluteMoves
                ? Element("tt:DefaultAbsolutePantTiltPositionSpace", std::string(ns::kPanTiltPositionSpace)) +
                      Element("tt:DefaultAbsoluteZoomPositionSpace", std::string(ns::kZoomPositionSpace))
                : std::string()) +
           MotionDefaultsXml() + Element("tt:PanTiltLimits", panTilt) + Element("tt:ZoomLimits", zoom) +
           "</" + element + ">";
}

// Binds the source, the encoder and the PTZ configuration together under one token. GetProfile
// cuts the first and last tag off this text by position, so it has to begin with <trt:Profiles and
// end with </trt:Profiles>, with nothing around them.
std::string OnvifFace::ProfileXml() const {
    return "<trt:Profiles token=\"" + std::string(kProfileToken) + "\" fixed=\"true\">" +
           Element("tt:Name", "Main") + VideoSourceConfigurationXml("tt:VideoSourceConfiguration") +
           VideoEncoderConfigurationXml("tt:VideoEncoderConfiguration") +
           ConfigurationXml("tt:PTZConfiguration") + "</trt:Profiles>";
}

// device

OnvifFace::Answer OnvifFace::GetSystemDateAndTime(const pugi::xml_node&, const Peer&) {
    const std::time_t now = std::chrono::system_clock::to_time_t(Now());
    std::tm parts{};
    // gmtime_r splits the time as UTC and writes into the caller's own parts, where gmtime would
    // use a buffer shared by the whole process.
    gmtime_r(&now, &parts);
    // tm holds years since 1900 and months from 0, so both are shifted back: 124 and 2 are written
    // as 2024 and 3. Time comes ahead of Date because the schema's date-time type puts them in
    // that order.
    const std::string utc = Element("tt:Time", Element("tt:Hour", std::to_string(parts.tm_hour)) +
                                                   Element("tt:Minute", std::to_string(parts.tm_min)) +
                                                   Element("tt:Second", std::to_string(parts.tm_sec))) +
                            Element("tt:Date", Element("tt:Year", std::to_string(parts.tm_year + 1900)) +
                                                   Element("tt:Month", std::to_string(parts.tm_mon + 1)) +
                                                   Element("tt:Day", std::to_string(parts.tm_mday)));
    // "UTC0" is a POSIX time zone with no offset, which together with no daylight saving makes the
    // local time the same as the UTC time given.
    return {200,
            Element("tds:GetSystemDateAndTimeResponse",
                    Element("tds:SystemDateAndTime", Element("tt:DateTimeType", "Manual") +
                                                         Element("tt:DaylightSavings", "false") +
                                                         Element("tt:TimeZone", Element("tt:TZ", "UTC0")) +
                                                         Element("tt:UTCDateTime", utc)))};
}

OnvifFace::Answer OnvifFace::GetCapabilities(const pugi::xml_node&, const Peer& peer) {
    // Built from the peer on each request and not stored, so the service addresses in the answer
    // can differ from one client to the next.
    const std::string base = BaseUrl(peer, port_);
    const std::string streaming = Element(
        "tt:StreamingCapabilities", Element("tt:RTPMulticast", "false") + Element("tt:RTP_TCP", "false") +
                                        Element("tt:RTP_RTSP_TCP", "false"));
    return {200, Element("tds:GetCapabilitiesResponse",
                         Element("tds:Capabilities",
                                 Element("tt:Device", Element("tt:XAddr", base + "/onvif/device_service")) +
                                     Element("tt:Media",
                                             Element("tt:XAddr", base + "/onvif/media_service") + streaming) +
                                     Element("tt:PTZ", Element("tt:XAddr", base + "/onvif/ptz_service"))))};
}

OnvifFace::Answer OnvifFace::GetServices(const pugi::xml_node& request, const Peer& peer) {
    const std::string base = BaseUrl(peer, port_);
    const std::string include = TextOf(Child(request, ns::kDevice, "IncludeCapability"));
    // XML Schema allows both "true" and "1" for a true boolean. Everything else counts as no, and
    // the answer then leaves the capabilities out.
    const bool withCapabilities = include == "true" || include == "1";
    // Captures by reference, which is fine because it is called only before this method returns.
    // The capabilities arrive already built and are dropped when the client did not ask for them.
    const auto service = [&](std::string_view nameSpace, const char* path, const std::string& capabilities) {
        return Element("tds:Service",
                       Element("tds:Namespace", std::string(nameSpace)) + Element("tds:XAddr", base + path) +
                           (withCapabilities ? Element("tds:Capabilities", capabilities) : std::string()) +
                           Element("tds:Version", Element("tt:Major", "2") + Element("tt:Minor", "0")));
    };
    // The capability texts come from the same helpers as the GetServiceCapabilities answers, so a
    // client learns the same from either way of asking.
    return {200, Element("tds:GetServicesResponse",
                         service(ns::kDevice, "/onvif/device_service",
                                 DeviceServiceCapabilitiesXml(settings_.httpDigest)) +
                             service(ns::kMedia, "/onvif/media_service",
                                     MediaServiceCapabilitiesXml(settings_.rtspPort > 0)) +
                             service(ns::kPtz, "/onvif/ptz_service", PtzServiceCapabilitiesXml()))};
}

// Each of the three services has an operation called GetServiceCapabilities. The methods bear the
// service's name to keep them apart, and the answers differ by the prefix of their element.
OnvifFace::Answer OnvifFace::GetDeviceServiceCapabilities(const pugi::xml_node&, const Peer&) {
    return {200, Element("tds:GetServiceCapabilitiesResponse",
                         DeviceServiceCapabilitiesXml(settings_.httpDigest))};
}

OnvifFace::Answer OnvifFace::GetMediaServiceCapabilities(const pugi::xml_node&, const Peer&) {
    // rtspPort above 0 is also what GetStreamUri asks for before it names a stream, so the flag
    // and that operation agree.
    return {200, Element("trt:GetServiceCapabilitiesResponse",
                         MediaServiceCapabilitiesXml(settings_.rtspPort > 0))};
}

OnvifFace::Answer OnvifFace::GetPtzServiceCapabilities(const pugi::xml_node&, const Peer&) {
    return {200, Element("tptz:GetServiceCapabilitiesResponse", PtzServiceCapabilitiesXml())};
}

OnvifFace::Answer OnvifFace::GetDeviceInformation(const pugi::xml_node&, const Peer&) {
    // Model and serial number come from the settings and may hold characters such as &, which
    // would break the XML unless escaped. The other values are literals that need no escaping.
    return {200,
            Element("tds:GetDeviceInformationResponse",
                    Element("tds:Manufacturer", "KeloMira") + Element("tds:Model", Escape(settings_.model)) +
                        Element("tds:FirmwareVersion", "1.0") +
                        Element("tds:SerialNumber", Escape(settings_.serialNumber)) +
                        Element("tds:HardwareId", "1"))};
}

// media

OnvifFace::Answer OnvifFace::GetProfiles(const pugi::xml_node&, const Peer&) {
    // The list is the one profile, complete with its configurations, so a client needs no further
    // request to read them.
    return {200, Element("trt:GetProfilesResponse", ProfileXml())};
}

OnvifFace::Answer OnvifFace::GetProfile(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    std::string profile = ProfileXml();
    // The single answer names its element trt:Profile, the list trt:Profiles. Only the start of
    // the opening tag is replaced, so the token and the fixed attribute stay.
    profile.replace(0, std::string_view("<trt:Profiles").size(), "<trt:Profile");
    // The size is taken after the first replacement has shortened the text by one character, so
    // the position counted back from the end, 15 characters for the closing tag, is still right.
    profile.replace(profile.size() - std::string_view("</trt:Profiles>").size(), std::string::npos,
                    "</trt:Profile>");
    return {200, Element("trt:GetProfileResponse", profile)};
}

OnvifFace::Answer OnvifFace::GetVideoSources(const pugi::xml_node&, const Peer&) {
    // The resolution is the one that VideoSourceConfigurationXml gives as its bounds, both taken
    // from the picture settings, so the configuration covers the source exactly.
    return {200, Element("trt:GetVideoSourcesResponse",
                         "<trt:VideoSources token=\"" + std::string(kVideoSourceToken) + "\">" +
                             Element("tt:Framerate", "1") +
                             Element("tt:Resolution",
                                     Element("tt:Width", std::to_string(settings_.pictureWidth)) +
                                         Element("tt:Height", std::to_string(settings_.pictureHeight))) +
                             "</trt:VideoSources>")};
}

OnvifFace::Answer OnvifFace::GetSnapshotUri(const pugi::xml_node& request, const Peer& peer) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    // The live picture of the device port, behind its HTTP Digest log-in.
    return {200,
            Element("trt:GetSnapshotUriResponse",
                    Element("trt:MediaUri", Element("tt:Uri", BaseUrl(peer, devicePort_) + "/snapshot.jpg") +
                                                Element("tt:InvalidAfterConnect", "false") +
                                                Element("tt:InvalidAfterReboot", "false") +
                                                Element("tt:Timeout", "PT0S")))};
}

// ptz

OnvifFace::Answer OnvifFace::GetNodes(const pugi::xml_node&, const Peer&) {
    return {200, Element("tptz:GetNodesResponse", NodeXml())};
}

OnvifFace::Answer OnvifFace::GetNode(const pugi::xml_node& request, const Peer&) {
    if (TextOf(Child(request, ns::kPtz, "NodeToken")) != kNodeToken) {
        return InvalidArgument("NoEntity", "No such PTZ node");
    }
    // Unlike a profile, a node has the same element name alone and in a list, so the text is used
    // unchanged.
    std::string node = NodeXml();
    return {200, Element("tptz:GetNodeResponse", node)};
}

OnvifFace::Answer OnvifFace::GetConfigurations(const pugi::xml_node&, const Peer&) {
    // The element is tptz:PTZConfiguration here and in GetConfiguration alike; only the response
    // around it differs.
    return {200, Element("tptz:GetConfigurationsResponse", ConfigurationXml("tptz:PTZConfiguration"))};
}

OnvifFace::Answer OnvifFace::GetConfiguration(const pugi::xml_node& request, const Peer&) {
    // This request calls its element PTZConfigurationToken, whereas GetConfigurationOptions below
    // has ConfigurationToken. The two names are not interchangeable.
    if (TextOf(Child(request, ns::kPtz, "PTZConfigurationToken")) != kConfigurationToken) {
        return InvalidArgument("NoConfig", "No such PTZ configuration");
    }
    return {200, Element("tptz:GetConfigurationResponse", ConfigurationXml("tptz:PTZConfiguration"))};
}

OnvifFace::Answer OnvifFace::GetConfigurationOptions(const pugi::xml_node& request, const Peer&) {
    if (TextOf(Child(request, ns::kPtz, "ConfigurationToken")) != kConfigurationToken) {
        return InvalidArgument("NoConfig", "No such PTZ configuration");
    }
    // The same spaces as in NodeXml, built a second time; a change to one has to be made in the
    // other, or the node and the options would disagree.
    const std::string spaces = Element("tt:AbsolutePanTiltPositionSpace",
                                       Element("tt:URI", std::string(ns::kPanTiltPositionSpace)) +
                                           RangeXml("tt:XRange", mapping_.pan.low, mapping_.pan.high) +
                                           RangeXml("tt:YRange", mapping_.tilt.low, mapping_.tilt.high)) +
                               Element("tt:AbsoluteZoomPositionSpace",
                                       Element("tt:URI", std::string(ns::kZoomPositionSpace)) +
                                           RangeXml("tt:XRange", mapping_.zoom.low, mapping_.zoom.high));
    // As in the node, absoluteMoves decides on the absolute spaces alone, while the motion spaces
    // and the timeout range are always given.
    return {200, Element("tptz:GetConfigurationOptionsResponse",
                         Element("tptz:PTZConfigurationOptions",
                                 Element("tt:Spaces", (settings_.absoluteMoves ? spaces : std::string()) +
                                                          MotionSpacesXml()) +
                                     Element("tt:PTZTimeout", TimeoutRangeXml())))};
}

OnvifFace::Answer OnvifFace::GetStatus(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    // Taken once, so the position and the moving flag in the answer belong to the same moment.
    const PtzModel::Status status = services_.StatusNow();
    // The model has one flag for the whole head, so pan/tilt and zoom always report the same
    // state, even when only one of them moves.
    const char* moving = status.moving ? "MOVING" : "IDLE";
    return {200,
            Element("tptz:GetStatusResponse",
                    Element("tptz:PTZStatus", PositionXml("tt:Position", status.position) +
                                                  Element("tt:MoveStatus", Element("tt:PanTilt", moving) +
                                                                               Element("tt:Zoom", moving)) +
                                                  Element("tt:UtcTime", FormatUtc(Now()))))};
}

OnvifFace::Answer OnvifFace::AbsoluteMove(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    const pugi::xml_node position = Child(request, ns::kPtz, "Position");
    const pugi::xml_node panTilt = Child(position, ns::kSchema, "PanTilt");
    const pugi::xml_node zoom = Child(position, ns::kSchema, "Zoom");
    // One of the two is enough, as a move may concern a single axis group; with neither there is
    // nothing to do.
    if (!panTilt && !zoom) {
        return InvalidArgument("InvalidPosition", "The move names no position");
    }
    // A vector that was left out is a null node whose attribute is null too, so it passes, as does
    // a vector that names no space. Only a space that is given and is neither of the two offered
    // is refused.
    for (const pugi::xml_node& vector : {panTilt, zoom}) {
        const pugi::xml_attribute space = vector.attribute("space");
        if (space && std::string_view(space.value()) != ns::kPanTiltPositionSpace &&
            std::string_view(space.value()) != ns::kZoomPositionSpace) {
            return InvalidArgument("InvalidPosition", "Only the generic position spaces are offered");
        }
    }
    // An axis left out stays where it is.
    GenericPosition target = mapping_.ToGeneric(services_.StatusNow().position);
    // Overwrites just the part that was sent. At x 0.5, y 0.1, zoom 0.3, a request with only Zoom
    // x 0.8 gives the target 0.5, 0.1, 0.8.
    if (panTilt) {
        std::optional<double> x = Attribute(panTilt, "x");
        std::optional<double> y = Attribute(panTilt, "y");
        // Half a vector is refused and not completed from the current position: inside PanTilt a
        // missing x is an error, while leaving out PanTilt as a whole is allowed.
        if (!x || !y) {
            return InvalidArgument("InvalidPosition", "PanTilt needs the numbers x and y");
        }
        target.x = *x;
        target.y = *y;
    }
    if (zoom) {
        std::optional<double> x = Attribute(zoom, "x");
        if (!x) {
            return InvalidArgument("InvalidPosition", "Zoom needs the number x");
        }
        target.zoom = *x;
    }
    std::optional<PtzPosition> ours = mapping_.ToOurs(target);
    // The conversion is tested first, so MoveTo is called only with a position that exists. All
    // checks on the request lie ahead of this line, so a refused one has not started a move.
    if (!ours || !services_.MoveTo(*ours)) {
        return InvalidArgument("InvalidPosition", "The position lies outside the camera's limits");
    }
    return {200, "<tptz:AbsoluteMoveResponse/>"};
}

OnvifFace::Answer OnvifFace::Stop(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    // Follows the convention of CheckProfile: a value is the refusal to send back, and nullopt
    // means that the stop may be confirmed.
    if (std::optional<Answer> refusal = HaltAsked(request)) {
        return *refusal;
    }
    return {200, "<tptz:StopResponse/>"};
}

OnvifFace::Answer OnvifFace::GetPresets(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    std::string presets;
    for (const Preset& preset : services_.Setup().presets) {
        // The preset's number serves as its token, and GotoPreset turns it back into a number with
        // ReadNumberToken. The name is escaped because it is free text.
        presets += "<tptz:Preset token=\"" + std::to_string(preset.number) + "\">" +
                   Element("tt:Name", Escape(preset.name)) + PositionXml("tt:PTZPosition", preset.position) +
                   "</tptz:Preset>";
    }
    return {200, Element("tptz:GetPresetsResponse", presets)};
}

OnvifFace::Answer OnvifFace::GotoPreset(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    std::optional<int32_t> number = ReadNumberToken(TextOf(Child(request, ns::kPtz, "PresetToken")));
    // Text that is no number and a number that the services refuse end in the same fault. The
    // order keeps an empty optional from being dereferenced.
    if (!number || !services_.GotoPreset(*number)) {
        return InvalidArgument("NoToken", "No such preset");
    }
    return {200, "<tptz:GotoPresetResponse/>"};
}

OnvifFace::Answer OnvifFace::GetPresetTours(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    // Read once ahead of the loop, so every tour in the answer is compared with the same running
    // one and at most one is marked.
    const std::optional<int32_t> running = services_.RunningTourId();
    const CameraSetup& setup = services_.Setup();
    std::string tours;
    for (std::size_t id = 0; id < setup.tours.size(); ++id) {
        tours +=
            PresetTourXml("tptz:PresetTour", setup, id, running && static_cast<std::size_t>(*running) == id);
    }
    return {200, Element("tptz:GetPresetToursResponse", tours)};
}

OnvifFace::Answer OnvifFace::OperatePresetTour(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    std::optional<int32_t> number = ReadNumberToken(TextOf(Child(request, ns::kPtz, "PresetTourToken")));
    const std::string operation = TextOf(Child(request, ns::kPtz, "Operation"));
    // Tour tokens count from 1 and ids from 0: "3" means the tour with id 2. "0" would become -1,
    // so it is refused before the subtraction.
    if (!number || *number < 1) {
        return InvalidArgument("NoToken", "No such preset tour");
    }
    PtzModel::TourCommand result = PtzModel::TourCommand::NoSuchTour;
    // The token has been checked by now, so a request with both a bad token and an unknown
    // operation is answered with NoToken. The spelling has to match exactly; "start" is refused.
    if (operation == "Start") {
        result = services_.StartTour(*number - 1);
    } else if (operation == "Stop") {
        result = services_.StopTour(*number - 1);
    } else {
        return InvalidArgument("InvalidOperation", "Only Start and Stop are offered");
    }
    // There is no default, so a compiler can warn when TourCommand gains a value that is not
    // handled here.
    switch (result) {
        case PtzModel::TourCommand::Done:
            return {200, "<tptz:OperatePresetTourResponse/>"};
        case PtzModel::TourCommand::TourWithoutPoints:
            return InvalidArgument("InvalidPresetTour", "The tour has no spots");
        // Leaves the switch for the return below, which gives the same fault as a token that
        // cannot be read: to a client both mean that the tour does not exist.
        case PtzModel::TourCommand::NoSuchTour:
            break;
    }
    return InvalidArgument("NoToken", "No such preset tour");
}

}  // namespace kelomira::camera::onvif
