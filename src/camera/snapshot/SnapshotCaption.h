#ifndef KELOMIRA_CAMERA_SNAPSHOT_SNAPSHOT_CAPTION_H
#define KELOMIRA_CAMERA_SNAPSHOT_SNAPSHOT_CAPTION_H

#include <chrono>
#include <string>

#include "panorama/RgbImage.h"
#include "services/PtzTypes.h"

namespace kelomira::camera {

// What the live picture writes in its top-left corner, as a camera's on-screen display does.
struct SnapshotCaption {
    std::string time;      // local time to the tenth of a second: "2024-03-05 07:08:09.2"
    std::string position;  // pan, tilt and zoom to one decimal: "P 180.0 T -5.0 Z 1.0"
};

// The tenths are cut, never rounded up, so a time never reads a second early; the numbers always have a
// decimal point, whatever locale the host set.
SnapshotCaption CaptionFor(std::chrono::system_clock::time_point time, const PtzPosition& position);

// The two lines in white on a dark box, sized to the picture's height.
void DrawCaption(RgbImage& image, const SnapshotCaption& caption);

}  // namespace kelomira::camera

#endif
