#ifndef KELOMIRA_CAMERA_BRIDGE_PANORAMA_SWEEP_H
#define KELOMIRA_CAMERA_BRIDGE_PANORAMA_SWEEP_H

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bridge/BridgeSettings.h"
#include "bridge/CameraSteering.h"
#include "bridge/StopSignal.h"
#include "onvif/PositionMapping.h"
#include "onvif/client/OnvifClient.h"
#include "panorama/PanoramaService.h"

namespace kelomira::camera::bridge {

// A panorama made the way an ONVIF camera can: the camera is driven through the sweep grid, and at each
// position, once it stands, its snapshot is placed into the panorama through the projection. Progress counts
// the grid's positions. A stop aborts the sweep and sends the camera back to where it stood; a failure stops
// the camera where it is. The same phases as the simulated camera's generation: progress 0 before, 0 to 99
// while sweeping, 100 once finished until the next start; a failure answers its error until a stop or start.
// Memory, whatever the camera sends: the composer's 16 bytes a panorama pixel for the sweep, and per snapshot
// its body (the client's 16 MiB bound, and as much again that its buffer leaves resident as it grows),
// libjpeg's work (kJpegWorkingBytes) and the picture, 3 bytes a pixel, decoded at the size its field of view
// spans on the panorama (larger by less than an eighth of the snapshot's side each way). With the default
// settings (a 2400 x 600 panorama, a view spanning 400 x 225 of it): 22 + 32 + 64 + 5 MiB, under 125 MiB.
class PanoramaSweep {
public:
    PanoramaSweep(onvif::OnvifClient& client, const onvif::PositionMapping& mapping,
                  const BridgeSettings& settings, CameraSteering& steering);
    ~PanoramaSweep();
    PanoramaSweep(const PanoramaSweep&) = delete;
    PanoramaSweep& operator=(const PanoramaSweep&) = delete;

    // Starts from 0, also while a sweep runs (that one is aborted first, the camera left where it is).
    void Start();
    // Ends a running or failed sweep (progress 0), the camera sent back; a finished one stays finished.
    void Stop();
    // Ends a running sweep at once, without moving the camera: the server stops.
    void Shutdown();

    // The progress, or the failure's sentence.
    onvif::Result<int> Progress() const;
    PanoramaFile CurrentFile() const;

private:
    enum class Phase { Idle, Sweeping, Finished, Failed };

    void Run(std::shared_ptr<StopSignal> stop);
    // Ends the running thread; true when it was still sweeping. Under control_.
    bool EndThread();
    void Fail(std::string error);

    onvif::OnvifClient& client_;
    const onvif::PositionMapping& mapping_;
    const BridgeSettings settings_;
    CameraSteering& steering_;

    std::mutex control_;
    std::thread thread_;
    std::shared_ptr<StopSignal> stop_;

    mutable std::mutex mutex_;
    Phase phase_ = Phase::Idle;
    int progress_ = 0;
    std::string error_;
    std::optional<PtzPosition> startPosition_;
    PanoramaFile file_;
    int generations_ = 0;
};

}  // namespace kelomira::camera::bridge

#endif
