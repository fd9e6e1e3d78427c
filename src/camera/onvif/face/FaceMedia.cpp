// The media service's configurations of the ONVIF face: the one profile's video source and encoder, and its
// stream's URI.
#include "onvif/SoapXml.h"
#include "onvif/face/OnvifFace.h"
#include "stream/RtspStreamServer.h"

namespace kelomira::camera::onvif {

namespace {

// The answers write these tokens and the single-item requests are checked against them, so a
// client that sends back what it was given is recognised. Both sides use the same constant and
// cannot drift apart.
constexpr const char* kSourceConfigurationToken = "VideoSourceConfig_1";
constexpr const char* kEncoderConfigurationToken = "VideoEncoderConfig_1";
constexpr const char* kSourceToken = "VideoSource_1";  // the one of GetVideoSources
// Without a stream the encoder makes the JPEG snapshots: one quality, one picture a second, every one of
// them.
constexpr int kQuality = 90;
constexpr int kFrameRate = 1;
constexpr int kEncodingInterval = 1;

// text goes in as it is, which is what lets calls nest: Element("tt:Min", "1") gives
// <tt:Min>1</tt:Min>, and that can be the text of an outer element. Text that may hold & or < has
// to be escaped before it comes here.
std::string Element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + text + "</" + name + ">";
}

// A setting with one possible value is written with low equal to high: for quality 90, both tt:Min
// and tt:Max hold 90.
std::string IntRange(const char* name, int low, int high) {
    return Element(name, Element("tt:Min", std::to_string(low)) + Element("tt:Max", std::to_string(high)));
}

// The request's ConfigurationToken: nullopt when it names none, otherwise its text (which may be empty).
std::optional<std::string> ConfigurationToken(const pugi::xml_node& request) {
    // The node decides between absent and empty, since the text alone could not tell them apart.
    // GetVideoEncoderConfigurationOptions needs the difference: there a missing token is allowed
    // and an empty one is refused.
    const pugi::xml_node token = Child(request, ns::kMedia, "ConfigurationToken");
    return token ? std::optional(TextOf(token)) : std::nullopt;
}

}  // namespace

// element is the tag to wrap the content in, as the same configuration appears as
// trt:Configurations in a list, as trt:Configuration alone and as tt:VideoSourceConfiguration
// inside a profile. The bounds start at 0, 0 and cover the whole picture, so nothing is cropped.
std::string OnvifFace::VideoSourceConfigurationXml(const char* element) const {
    return std::string("<") + element + " token=\"" + kSourceConfigurationToken + "\">" +
           Element("tt:Name", "Camera") + Element("tt:UseCount", "1") +
           Element("tt:SourceToken", kSourceToken) + "<tt:Bounds x=\"0\" y=\"0\" width=\"" +
           std::to_string(settings_.pictureWidth) + "\" height=\"" + std::to_string(settings_.pictureHeight) +
           "\"/></" + element + ">";
}

std::string OnvifFace::VideoEncoderConfigurationXml(const char* element) const {
    // With a stream the encoder is the stream's (stream/RtspStreamServer.cpp): constrained baseline H.264, a
    // key frame a second; without one it makes the JPEG snapshots.
    const bool streaming = settings_.rtspPort > 0;
    // All four numbers hang on the one streaming flag, so the answer describes either the stream
    // or the snapshots and never mixes the two.
    const int width = streaming ? settings_.stream.width : settings_.pictureWidth;
    const int height = streaming ? settings_.stream.height : settings_.pictureHeight;
    const int rate = streaming ? settings_.stream.rate : kFrameRate;
    const int bitrate = streaming ? settings_.stream.bitrateKbps : 0;
    // A group of pictures as long as the frame rate means one key frame a second: at 25 frames a
    // second GovLength is 25. Without a stream the string is empty and the element drops out of
    // the text below.
    const std::string h264 = streaming ? Element("tt:H264", Element("tt:GovLength", std::to_string(rate)) +
                                                                Element("tt:H264Profile", "Baseline"))
                                       : std::string();
    return std::string("<") + element + " token=\"" + kEncoderConfigurationToken + "\">" +
           Element("tt:Name", streaming ? "Stream" : "Still") + Element("tt:UseCount", "1") +
           Element("tt:Encoding", streaming ? "H264" : "JPEG") +
           Element("tt:Resolution", Element("tt:Width", std::to_string(width)) +
                                        Element("tt:Height", std::to_string(height))) +
           Element("tt:Quality", std::to_string(kQuality)) +
           Element("tt:RateControl", Element("tt:FrameRateLimit", std::to_string(rate)) +
                                         Element("tt:EncodingInterval", std::to_string(kEncodingInterval)) +
                                         Element("tt:BitrateLimit", std::to_string(bitrate))) +
           h264 +
           Element("tt:Multicast",
                   Element("tt:Address", Element("tt:Type", "IPv4") + Element("tt:IPv4Address", "0.0.0.0")) +
                       Element("tt:Port", "0") + Element("tt:TTL", "0") + Element("tt:AutoStart", "false")) +
           Element("tt:SessionTimeout", "PT60S") + "</" + element + ">";
}

// The list has one entry whatever is asked, so the request is not read.
OnvifFace::Answer OnvifFace::GetVideoSourceConfigurations(const pugi::xml_node&, const Peer&) {
    return {200, Element("trt:GetVideoSourceConfigurationsResponse",
                         VideoSourceConfigurationXml("trt:Configurations"))};
}

OnvifFace::Answer OnvifFace::GetVideoSourceConfiguration(const pugi::xml_node& request, const Peer&) {
    // An empty optional differs from every string, so a request that names no configuration is
    // refused just like one that names an unknown one.
    if (ConfigurationToken(request) != kSourceConfigurationToken) {
        return InvalidArgument("NoConfig", "No such video source configuration");
    }
    return {200, Element("trt:GetVideoSourceConfigurationResponse",
                         VideoSourceConfigurationXml("trt:Configuration"))};
}

OnvifFace::Answer OnvifFace::GetVideoEncoderConfigurations(const pugi::xml_node&, const Peer&) {
    return {200, Element("trt:GetVideoEncoderConfigurationsResponse",
                         VideoEncoderConfigurationXml("trt:Configurations"))};
}

OnvifFace::Answer OnvifFace::GetVideoEncoderConfiguration(const pugi::xml_node& request, const Peer&) {
    // Here the token is required, unlike in GetVideoEncoderConfigurationOptions: a missing one
    // compares unequal and is refused.
    if (ConfigurationToken(request) != kEncoderConfigurationToken) {
        return InvalidArgument("NoConfig", "No such video encoder configuration");
    }
    return {200, Element("trt:GetVideoEncoderConfigurationResponse",
                         VideoEncoderConfigurationXml("trt:Configuration"))};
}

OnvifFace::Answer OnvifFace::GetVideoEncoderConfigurationOptions(const pugi::xml_node& request, const Peer&) {
    // Both tokens are optional; each one given must name ours. There is one encoder, so the options are its.
    if (const std::optional<std::string> token = ConfigurationToken(request);
        token && *token != kEncoderConfigurationToken) {
        return InvalidArgument("NoConfig", "No such video encoder configuration");
    }
    // CheckProfile refuses a request that has no ProfileToken, so it may run only when the element
    // is there.
    if (Child(request, ns::kMedia, "ProfileToken")) {
        if (std::optional<Answer> refusal = CheckProfile(request)) {
            return *refusal;
        }
    }
    // What the configuration holds is all it can hold: nothing of it can be set.
    const std::string jpeg =
        Element("tt:JPEG", Element("tt:ResolutionsAvailable",
                                   Element("tt:Width", std::to_string(settings_.pictureWidth)) +
                                       Element("tt:Height", std::to_string(settings_.pictureHeight))) +
                               IntRange("tt:FrameRateRange", kFrameRate, kFrameRate) +
                               IntRange("tt:EncodingIntervalRange", kEncodingInterval, kEncodingInterval));
    // The stream's encoding, after JPEG as the options' sequence has it.
    std::string h264;
    // The same test as in VideoEncoderConfigurationXml, so H.264 is among the options exactly when
    // the configuration names it as its encoding.
    if (settings_.rtspPort > 0) {
        const StreamSettings& stream = settings_.stream;
        h264 = Element(
            "tt:H264",
            Element("tt:ResolutionsAvailable", Element("tt:Width", std::to_string(stream.width)) +
                                                   Element("tt:Height", std::to_string(stream.height))) +
                IntRange("tt:GovLengthRange", stream.rate, stream.rate) +
                IntRange("tt:FrameRateRange", stream.rate, stream.rate) +
                IntRange("tt:EncodingIntervalRange", kEncodingInterval, kEncodingInterval) +
                Element("tt:H264ProfilesSupported", "Baseline"));
    }
    // The quality range stands ahead of the encodings because it applies to both of them.
    return {200,
            Element("trt:GetVideoEncoderConfigurationOptionsResponse",
                    Element("trt:Options", IntRange("tt:QualityRange", kQuality, kQuality) + jpeg + h264))};
}

// The checks run from the general to the particular: the profile first, then whether there is a
// stream at all, then the transport asked for. The first one that fails decides which fault the
// client sees.
OnvifFace::Answer OnvifFace::GetStreamUri(const pugi::xml_node& request, const Peer& peer) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    if (settings_.rtspPort <= 0) {
        // NoRTSPStreaming says so; the picture is the snapshot URI's.
        return InvalidArgument("InvalidStreamSetup",
                               "The device offers no stream; GetSnapshotUri names its picture");
    }
    // Unicast RTP over UDP or interleaved in the RTSP connection; an element left out takes those.
    const pugi::xml_node setup = Child(request, ns::kMedia, "StreamSetup");
    // StreamSetup itself is in the media service's namespace, but its children come from the
    // common schema, hence the change of namespace between the lookups.
    const pugi::xml_node stream = Child(setup, ns::kSchema, "Stream");
    const pugi::xml_node protocol = Child(Child(setup, ns::kSchema, "Transport"), ns::kSchema, "Protocol");
    // A missing element is a null node and skips its comparison, while one that is present has to
    // match. "RTP-Multicast" as the stream or "HTTP" as the protocol is therefore refused, and so
    // is an element without text.
    if ((stream && TextOf(stream) != "RTP-Unicast") ||
        (protocol && TextOf(protocol) != "UDP" && TextOf(protocol) != "RTSP")) {
        return InvalidArgument("InvalidStreamSetup", "The stream is unicast RTP over UDP or RTSP only");
    }
    const std::string host = peer.localAddress.empty() ? settings_.listenAddress : peer.localAddress;
    return {200,
            Element("trt:GetStreamUriResponse",
                    Element("trt:MediaUri",
                            Element("tt:Uri", RtspStreamServer::Uri(host, settings_.rtspPort)) +
                                Element("tt:InvalidAfterConnect", "false") +
                                Element("tt:InvalidAfterReboot", "false") + Element("tt:Timeout", "PT0S")))};
}

}  // namespace kelomira::camera::onvif
