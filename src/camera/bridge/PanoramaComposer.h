#ifndef KELOMIRA_CAMERA_BRIDGE_PANORAMA_COMPOSER_H
#define KELOMIRA_CAMERA_BRIDGE_PANORAMA_COMPOSER_H

#include <vector>

#include "bridge/PictureSize.h"
#include "bridge/TextCorners.h"
#include "panorama/RgbImage.h"
#include "services/Projection.h"

namespace kelomira::camera::bridge {

// Builds a panorama picture from pictures the camera took, each placed over the area of the panorama frame
// (4800 x 1200 units, stretched to the picture's size) that its field of view covers by the projection.
// Where pictures overlap they are feathered: each pixel weighs by its distance from its picture's edges, so
// seams fade instead of showing. Pan wraps: an area reaching over the frame's left or right edge goes on at
// the other. The corners where the camera writes its text are left out of every picture, and the feathering
// fades towards them as towards the picture's edges.
class PanoramaComposer {
public:
    // width and height must be positive.
    PanoramaComposer(int width, int height, const TextCorners& leftOut = TextCorners::None());

    void Add(const RgbImage& picture, const FrameArea& area);
    // How many of the panorama's pixels area spans each way (at least one): a picture of that size or larger
    // gives each of them a pixel of its own, so decoding it any larger buys nothing.
    PictureSize PixelsSpanned(const FrameArea& area) const;
    // What no picture covered is a mid grey.
    RgbImage Compose() const;

private:
    int width_;
    int height_;
    TextCorners leftOut_;
    std::vector<float> colour_;  // weighted sums, three per pixel
    std::vector<float> weight_;
};

}  // namespace kelomira::camera::bridge

#endif
