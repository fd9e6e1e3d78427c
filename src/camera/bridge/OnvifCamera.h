#ifndef KELOMIRA_CAMERA_BRIDGE_ONVIF_CAMERA_H
#define KELOMIRA_CAMERA_BRIDGE_ONVIF_CAMERA_H

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backend/CameraBackend.h"
#include "bridge/BackgroundMove.h"
#include "bridge/BridgeSettings.h"
#include "bridge/CameraSteering.h"
#include "bridge/OnvifBridgeOptions.h"
#include "bridge/PanoramaSweep.h"
#include "bridge/TourRunner.h"
#include "onvif/PositionMapping.h"
#include "onvif/client/OnvifClient.h"
#include "services/CameraSetup.h"
#include "services/ObjectIds.h"

namespace kelomira::camera::bridge {

// A real camera behind our protocol, reached over ONVIF: every method becomes the ONVIF operations that do
// it, positions pass through the position mapping, the panorama is swept and composed, and a camera without
// preset tours gets them run by the bridge. A device failure is an error reply naming the operation and what
// went wrong. The ONVIF password stays in memory only, for the request signatures.
class OnvifCamera final : public CameraBackend {
public:
    explicit OnvifCamera(OnvifBridgeOptions options);
    ~OnvifCamera() override;

    bool Start(std::string* error) override;
    void Register(RpcRouter& router) override;
    void ServeFile(const std::string& path, httplib::Response& response) override;
    std::optional<std::string> LivePicture(std::string* error) override;
    void Shutdown() override;
    std::string Model() const override;
    std::string SerialNumber() const override;

private:
    // ptz
    RpcReply GetStatus(const RpcCall& call);
    RpcReply GetPresets(const RpcCall& call);
    RpcReply MoveAbsolutely(const RpcCall& call);
    RpcReply StartCommand(const RpcCall& call);
    RpcReply MoveContinuously(const RpcCall& call);
    RpcReply StopMoving(const RpcCall& call);
    RpcReply SetPreset(const RpcCall& call);
    RpcReply RenamePreset(const RpcCall& call);
    RpcReply DeletePreset(const RpcCall& call);
    // configManager
    RpcReply GetConfig(const RpcCall& call);
    // keloMiraControl
    RpcReply GetKeloMiraPoints(const RpcCall& call);
    RpcReply GetPtzCoordinate(const RpcCall& call);
    RpcReply StartGenerate(const RpcCall& call);
    RpcReply StopGenerate(const RpcCall& call);
    RpcReply GetProgress(const RpcCall& call);
    RpcReply GetImageInfo(const RpcCall& call);
    RpcReply GetStreamUri(const RpcCall& call);

    RpcReply GotoPreset(int32_t number);
    RpcReply StartTour(int32_t tourId);
    RpcReply StopTour(int32_t tourId);
    // The camera's presets now; the list is kept for GotoPreset and the tours.
    onvif::Result<std::vector<onvif::DevicePreset>> FreshPresets();
    std::vector<onvif::DevicePreset> KnownPresets();
    // Our tour table: the camera's preset tours, or the bridge's own.
    onvif::Result<std::vector<Tour>> Tours();
    MovementFunction Movement();
    // Ends the bridge's tour and the move that runs; the stop signal of the move that starts now.
    std::shared_ptr<StopSignal> NewMove();

    OnvifBridgeOptions options_;
    BridgeSettings settings_;
    std::unique_ptr<onvif::OnvifClient> client_;
    onvif::PositionMapping mapping_;
    PtzLimits limits_;
    std::unique_ptr<CameraSteering> steering_;  // before the sweep, which uses it
    const ServiceObjectIds ids_ = ServiceObjectIds::Random();
    bool cameraTours_ = false;  // the camera runs preset tours itself
    std::unique_ptr<TourRunner> tourRunner_;
    std::unique_ptr<PanoramaSweep> sweep_;

    std::mutex mutex_;
    std::vector<onvif::DevicePreset> presets_;
    std::vector<std::string> tourTokens_;  // the camera's preset tours, by our tour id
    MovementFunction movement_;
    std::shared_ptr<StopSignal> moveStop_;
    BackgroundMove steeredMove_;  // last: its thread ends before what it uses goes
};

}  // namespace kelomira::camera::bridge

#endif
