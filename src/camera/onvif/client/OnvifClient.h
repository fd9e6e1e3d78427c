#ifndef KELOMIRA_CAMERA_ONVIF_ONVIF_CLIENT_H
#define KELOMIRA_CAMERA_ONVIF_ONVIF_CLIENT_H

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "onvif/PositionMapping.h"
#include "onvif/client/OnvifHttp.h"
#include "onvif/client/OnvifReplies.h"
#include "onvif/client/OnvifResult.h"

namespace kelomira::camera::onvif {

struct DeviceInformation {
    std::string manufacturer;
    std::string model;
    std::string serialNumber;
};

// The ranges of the absolute position spaces, as the camera declares them.
struct DeclaredRanges {
    double panLow = -1, panHigh = 1;
    double tiltLow = -1, tiltHigh = 1;
    double zoomLow = 0, zoomHigh = 1;
};

// Which generic spaces the camera declares for each way of moving, with the ranges of the relative
// translation and continuous velocity spaces (-1 to 1 unless declared).
struct DeclaredSpaces {
    bool absolutePanTilt = false, absoluteZoom = false;
    bool relativePanTilt = false, relativeZoom = false;
    bool continuousPanTilt = false, continuousZoom = false;
    DeclaredRanges translation{-1, 1, -1, 1, -1, 1};
    DeclaredRanges velocity{-1, 1, -1, 1, -1, 1};
    // The Timeout a continuous move may have (PTZTimeout); zero when the camera does not say.
    std::chrono::milliseconds timeoutLow{0}, timeoutHigh{0};
};

// A move's pan-tilt and zoom parts, either left out: positions, translations or velocities by the operation.
struct PtzVector {
    std::optional<std::pair<double, double>> panTilt;  // x, y
    std::optional<double> zoom;
};

// A hand-written SOAP client for the few ONVIF operations the bridge needs, each request signed with a
// WS-Security UsernameToken (PasswordDigest) whose Created time follows the device's clock. Connect learns
// the clock offset, the service addresses, the profile (by default the first with a PTZ configuration) and
// its ranges; after it, the calls are safe from several threads at once. Every failure is a sentence naming
// the operation.
class OnvifClient {
public:
    struct Options {
        std::string deviceUrl;  // the device service, such as http://camera/onvif/device_service
        std::string user;
        std::string password;
        HttpLimits limits;
        bool allowBasicAuth = false;  // HTTP Basic, over https only, where the camera asks for it
        std::string tlsFingerprint;   // NormalFingerprint form: the camera's certificate, trusted or not
        std::string profile;          // the profile's token; empty for the first with a PTZ configuration
    };

    // The password is kept, since every request is signed with it, and wiped when the client goes.
    explicit OnvifClient(Options options);
    ~OnvifClient();
    OnvifClient(const OnvifClient&) = delete;
    OnvifClient& operator=(const OnvifClient&) = delete;

    Result<Done> Connect();

    std::chrono::milliseconds ClockOffset() const { return clockOffset_; }
    const DeclaredRanges& Ranges() const { return ranges_; }
    // A camera whose GetConfigurationOptions fails is taken to offer the absolute spaces.
    const DeclaredSpaces& Spaces() const { return spaces_; }
    const DeviceInformation& Device() const { return device_; }
    const std::string& ProfileToken() const { return profileToken_; }

    Result<DeviceStatus> GetStatus();
    Result<Done> AbsoluteMove(const GenericPosition& target);
    // Only the parts given; positions are clamped into the declared absolute ranges.
    Result<Done> AbsoluteMove(const PtzVector& target);
    Result<Done> RelativeMove(const PtzVector& translation);
    // Turns at velocity until a stop, another move or timeout (sent as the Timeout, within the declared
    // range).
    Result<Done> ContinuousMove(const PtzVector& velocity, std::chrono::milliseconds timeout);
    Result<Done> Stop();
    Result<Done> Stop(bool panTilt, bool zoom);
    // Saves where the camera stands as a new preset (token empty) or over the preset of token; answers the
    // preset's token.
    Result<std::string> SetPreset(const std::string& name, const std::string& token = {});
    Result<Done> RemovePreset(const std::string& token);
    Result<std::vector<DevicePreset>> GetPresets();
    Result<Done> GotoPreset(const std::string& token);
    // Fails when the camera has no preset tours (it answers a fault, or offers none).
    Result<std::vector<DeviceTour>> GetPresetTours();
    Result<Done> OperatePresetTour(const std::string& token, std::string_view operation);
    Result<std::string> GetSnapshotUri();
    // The profile's stream for unicast RTP over RTSP, as PassableStreamUri hands it on; nullopt when the
    // camera answers that it has none, a fault or a URI of another kind. Fails only without an answer.
    Result<std::optional<std::string>> GetStreamUri();
    // The picture at uri, through HTTP Digest (or Basic where allowed) with the ONVIF user; only from the
    // device's own host, so the password goes nowhere else.
    Result<std::string> FetchSnapshot(const std::string& uri);

private:
    // Sends the operation (its element as XML text, prefixed tds, trt or tptz) to url and finds
    // <responseName> of nameSpace in the answer's Body; *answered tells whether the device answered at all.
    Result<SoapReply> Call(const std::string& url, std::string_view nameSpace, std::string_view operation,
                           const std::string& body, bool signed_ = true, bool* answered = nullptr);
    Result<Done> ReadClock();
    Result<Done> ReadServiceAddresses();
    Result<Done> ReadProfile();
    Result<Done> ReadRanges(const std::string& configurationToken, const pugi::xml_node& configuration);
    void ReadSpaces(const pugi::xml_node& spaces);
    std::string ProfileElement(const char* prefix) const;
    HttpAccess Access() const;

    Options options_;
    std::chrono::milliseconds clockOffset_{0};
    std::string mediaUrl_;
    std::string ptzUrl_;
    std::string profileToken_;
    DeclaredRanges ranges_;
    DeclaredSpaces spaces_;
    DeviceInformation device_;
    mutable std::atomic<bool> httpLoginAsked_{false};
};

}  // namespace kelomira::camera::onvif

#endif
