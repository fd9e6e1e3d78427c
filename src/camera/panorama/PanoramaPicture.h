#ifndef KELOMIRA_CAMERA_PANORAMA_PANORAMA_PICTURE_H
#define KELOMIRA_CAMERA_PANORAMA_PANORAMA_PICTURE_H

#include <vector>

#include "panorama/RgbImage.h"
#include "services/CameraSetup.h"
#include "services/Projection.h"
#include "services/PtzTypes.h"

namespace kelomira::camera {

// The camera's surroundings as its sweep would stitch them: sky, a mountain ridge on the horizon (tilt 0),
// landmarks that tell the directions apart, fields with a road and a lake, a heading label every 30 degrees
// of pan and a magenta marker at the centre of each preset's field of view. Drawn through the projection of
// the point requests, stretched from the 4800 x 1200 frame to width x height, so a box the camera reports
// frames on the picture what the camera sees. width and height must be positive.
RgbImage RenderPanorama(int width, int height, const PtzLimits& limits, const std::vector<Preset>& presets);

// What the window of the frame shows on the panorama picture of panoramaWidth x panoramaHeight, stretched to
// width x height and drawn at that size from the scene itself rather than scaled from the picture; so only
// the window is drawn. Labels and markers keep their places and sizes on the panorama picture; the scene
// goes on past the frame's top and bottom and across pan 0. All sizes and the window's extent must be
// positive.
RgbImage RenderPanoramaWindow(int width, int height, const FrameArea& window, int panoramaWidth,
                              int panoramaHeight, const PtzLimits& limits,
                              const std::vector<Preset>& presets);

}  // namespace kelomira::camera

#endif
