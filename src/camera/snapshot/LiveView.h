#ifndef KELOMIRA_CAMERA_SNAPSHOT_LIVE_VIEW_H
#define KELOMIRA_CAMERA_SNAPSHOT_LIVE_VIEW_H

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "panorama/RgbImage.h"
#include "services/CameraSetup.h"
#include "services/PtzTypes.h"

namespace kelomira::camera {

// What the camera's picture shows around it: the scene of its panorama, with the panorama picture's size,
// which sets where its labels and markers lie and how big they are.
struct LiveScene {
    PtzLimits limits;
    std::vector<Preset> presets;
    int panoramaWidth = 2400;
    int panoramaHeight = 600;
};

// The camera's live picture: the part of the panorama under its field of view at a position, through the
// projection, with the time and the position in the top-left corner.
class LiveView {
public:
    // width and height must be positive.
    LiveView(int width, int height, LiveScene scene);

    RgbImage Render(const PtzPosition& position, std::chrono::system_clock::time_point time) const;
    // Render as a JPEG file; nullopt when the encoder refuses.
    std::optional<std::string> RenderJpeg(const PtzPosition& position,
                                          std::chrono::system_clock::time_point time) const;

private:
    int width_;
    int height_;
    LiveScene scene_;
};

}  // namespace kelomira::camera

#endif
