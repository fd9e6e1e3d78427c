/*
 * Renders a picture for a position and a time by drawing the panorama window under the field of
 * view and then the caption. Nothing is kept between calls: both render methods are const and work
 * from the size and scene given at construction. RenderJpeg encodes what Render returns.
 */
#include "snapshot/LiveView.h"

#include "panorama/JpegEncoder.h"
#include "panorama/PanoramaPicture.h"
#include "services/Projection.h"
#include "snapshot/SnapshotCaption.h"

namespace kelomira::camera {

namespace {

constexpr int kJpegQuality = 90;

}  // namespace

LiveView::LiveView(int width, int height, LiveScene scene)
    : width_(width), height_(height), scene_(std::move(scene)) {}

RgbImage LiveView::Render(const PtzPosition& position, std::chrono::system_clock::time_point time) const {
    RgbImage picture =
        RenderPanoramaWindow(width_, height_, FieldOfView(position, scene_.limits), scene_.panoramaWidth,
                             scene_.panoramaHeight, scene_.limits, scene_.presets);
    // Drawn last, so that the caption covers the scene.
    DrawCaption(picture, CaptionFor(time, position));
    return picture;
}

std::optional<std::string> LiveView::RenderJpeg(const PtzPosition& position,
                                                std::chrono::system_clock::time_point time) const {
    return EncodeJpeg(Render(position, time), kJpegQuality);
}

}  // namespace kelomira::camera
