#ifndef KELOMIRA_CAMERA_ONVIF_ONVIF_FACE_H
#define KELOMIRA_CAMERA_ONVIF_ONVIF_FACE_H

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <thread>

#include "account/LoginService.h"
#include "http/ConnectionLimits.h"
#include "onvif/PositionMapping.h"
#include "onvif/SoapFault.h"
#include "rpc/RequestLog.h"
#include "services/CameraServices.h"
#include "stream/StreamSettings.h"

namespace kelomira::camera {
class CameraHttpServer;
class DigestGate;
}  // namespace kelomira::camera

namespace kelomira::camera::onvif {

struct OnvifFaceSettings {
    std::string listenAddress = "127.0.0.1";
    int port = 0;  // 0: any free port
    // Added to the face's clock, in what it reports and in the Created times it accepts: a camera whose clock
    // is off.
    std::chrono::seconds clockOffset{0};
    std::string model = "KeloMira Camera Simulator";
    std::string serialNumber = "KMS-0001";
    // The live picture's size, which the video source and encoder report.
    int pictureWidth = 640;
    int pictureHeight = 360;
    // The port of the camera's RTSP stream at the address a request came to, or 0 without one.
    int rtspPort = 0;
    // The stream's picture size, frame rate and bit rate, which the encoder configuration reports with it.
    StreamSettings stream;
    // HTTP Digest on every request as well, with the same account, as many cameras ask for it.
    bool httpDigest = false;
    // The kinds of moves the PTZ node offers: one that is off is left out of its spaces, the configuration
    // and its options, and its operation is not supported (a camera without absolute moves, say).
    bool absoluteMoves = true;
    bool relativeMoves = true;
    bool continuousMoves = true;
};

// The simulated camera as an ONVIF device (Profile S: device, media and PTZ services over SOAP 1.2),
// answering from the same PTZ model as the JSON-RPC methods. Every operation but those a client needs before
// it logs in (GetSystemDateAndTime, GetCapabilities, GetServices, the device's GetServiceCapabilities) needs
// a WS-Security UsernameToken whose PasswordDigest proves the camera's password; a wrong one gets the
// ter:NotAuthorized fault. Every check counts toward the log-in's limits (LoginService), and one they refuse
// gets the same fault. Each request goes into the request log as
// "onvif.<Operation>" with its parameters, never its Security header.
class OnvifFace {
public:
    // The password is kept while the face lives, since a PasswordDigest can only be checked against it; it is
    // wiped when the face goes. services, login and log must outlive the face.
    OnvifFace(OnvifFaceSettings settings, std::string user, std::string password, int devicePort,
              CameraServices& services, LoginService& login, RequestLog& log);
    ~OnvifFace();
    OnvifFace(const OnvifFace&) = delete;
    OnvifFace& operator=(const OnvifFace&) = delete;

    bool Start(std::string* error);
    int Port() const { return port_; }
    void Stop();

    // Who sent a request, and to which of our addresses.
    struct Peer {
        std::string remoteAddress;
        std::string localAddress;
    };
    struct Reply {
        int status = 200;
        std::string envelope;
    };
    // Answers one POSTed request body, as the server does; safe from several threads at once.
    Reply Handle(std::string_view body, const Peer& peer);

private:
    struct Answer {
        int status = 200;
        std::string body;  // the SOAP Body's content
    };
    using Operation = Answer (OnvifFace::*)(const pugi::xml_node& request, const Peer& peer);

    // nullopt when the request may go on; otherwise the fault to answer.
    std::optional<SoapFault> CheckToken(const pugi::xml_node& header, const Peer& peer);
    bool TakeNonce(const std::string& nonce, std::chrono::system_clock::time_point now);
    std::chrono::system_clock::time_point Now() const;
    std::string BaseUrl(const Peer& peer, int port) const;

    static Answer Fault(SoapFault fault);
    static Answer InvalidArgument(std::string subsubcode, std::string reason);

    // device
    Answer GetSystemDateAndTime(const pugi::xml_node&, const Peer&);
    Answer GetCapabilities(const pugi::xml_node&, const Peer&);
    Answer GetServices(const pugi::xml_node&, const Peer&);
    Answer GetDeviceServiceCapabilities(const pugi::xml_node&, const Peer&);
    Answer GetMediaServiceCapabilities(const pugi::xml_node&, const Peer&);
    Answer GetPtzServiceCapabilities(const pugi::xml_node&, const Peer&);
    Answer GetDeviceInformation(const pugi::xml_node&, const Peer&);
    // media
    Answer GetProfiles(const pugi::xml_node&, const Peer&);
    Answer GetProfile(const pugi::xml_node&, const Peer&);
    Answer GetVideoSources(const pugi::xml_node&, const Peer&);
    Answer GetSnapshotUri(const pugi::xml_node&, const Peer&);
    Answer GetVideoSourceConfigurations(const pugi::xml_node&, const Peer&);
    Answer GetVideoSourceConfiguration(const pugi::xml_node&, const Peer&);
    Answer GetVideoEncoderConfigurations(const pugi::xml_node&, const Peer&);
    Answer GetVideoEncoderConfiguration(const pugi::xml_node&, const Peer&);
    Answer GetVideoEncoderConfigurationOptions(const pugi::xml_node&, const Peer&);
    Answer GetStreamUri(const pugi::xml_node&, const Peer&);
    // ptz
    Answer GetNodes(const pugi::xml_node&, const Peer&);
    Answer GetNode(const pugi::xml_node&, const Peer&);
    Answer GetConfigurations(const pugi::xml_node&, const Peer&);
    Answer GetConfiguration(const pugi::xml_node&, const Peer&);
    Answer GetConfigurationOptions(const pugi::xml_node&, const Peer&);
    Answer GetStatus(const pugi::xml_node&, const Peer&);
    Answer AbsoluteMove(const pugi::xml_node&, const Peer&);
    Answer Stop(const pugi::xml_node&, const Peer&);
    Answer GetPresets(const pugi::xml_node&, const Peer&);
    Answer GotoPreset(const pugi::xml_node&, const Peer&);
    Answer GetPresetTours(const pugi::xml_node&, const Peer&);
    Answer OperatePresetTour(const pugi::xml_node&, const Peer&);
    Answer SetPreset(const pugi::xml_node&, const Peer&);
    Answer RemovePreset(const pugi::xml_node&, const Peer&);
    Answer GetPresetTour(const pugi::xml_node&, const Peer&);
    Answer GetPresetTourOptions(const pugi::xml_node&, const Peer&);
    Answer CreatePresetTour(const pugi::xml_node&, const Peer&);
    Answer ModifyPresetTour(const pugi::xml_node&, const Peer&);
    Answer RemovePresetTour(const pugi::xml_node&, const Peer&);
    // Tour id's PresetTour element (element names it, such as "tptz:PresetTour") as the tour is in setup.
    std::string PresetTourXml(const char* element, const CameraSetup& setup, std::size_t id,
                              bool touring) const;
    Answer ContinuousMove(const pugi::xml_node&, const Peer&);
    Answer RelativeMove(const pugi::xml_node&, const Peer&);
    Answer SetHomePosition(const pugi::xml_node&, const Peer&);
    Answer GotoHomePosition(const pugi::xml_node&, const Peer&);
    // Stop's halt of the axes it names (PanTilt, Zoom: each true when left out); a fault for a value that
    // is no boolean, nothing halted then.
    std::optional<Answer> HaltAsked(const pugi::xml_node& request);
    // The node's and the options' relative, continuous and speed spaces, as the moves on offer have them.
    std::string MotionSpacesXml() const;
    // The configuration's defaults for those spaces, its DefaultPTZSpeed and DefaultPTZTimeout.
    std::string MotionDefaultsXml() const;
    // The range of a continuous move's Timeout, as the configuration options declare it.
    std::string TimeoutRangeXml() const;
    // Leaves the operations of the kinds of moves that are off out of the table.
    void DropMovesNotOffered();

    // A fault unless the request names the camera's one profile.
    std::optional<Answer> CheckProfile(const pugi::xml_node& request) const;
    std::string PositionXml(const char* element, const PtzPosition& position) const;
    std::string NodeXml() const;
    std::string ConfigurationXml(const char* element) const;
    std::string ProfileXml() const;
    // The profile's video source and encoder configurations, in the profile and in their own operations.
    std::string VideoSourceConfigurationXml(const char* element) const;
    std::string VideoEncoderConfigurationXml(const char* element) const;

    const OnvifFaceSettings settings_;
    const std::string user_;
    std::string password_;
    const int devicePort_;
    CameraServices& services_;
    LoginService& login_;
    RequestLog& log_;
    const PositionMapping mapping_;
    std::map<std::pair<std::string, std::string>, Operation> operations_;
    std::mutex homeMutex_;
    PtzPosition home_;  // set by SetHomePosition, kept for the face's life

    std::unique_ptr<CameraHttpServer> http_;
    std::unique_ptr<DigestGate> digest_;  // with settings_.httpDigest
    std::thread listener_;
    std::atomic<bool> listenerDone_{false};
    int port_ = 0;

    std::mutex nonceMutex_;
    std::set<std::string> nonces_;  // seen within the window of accepted Created times
    std::deque<std::pair<std::chrono::system_clock::time_point, std::string>> nonceOrder_;
};

}  // namespace kelomira::camera::onvif

#endif
