#include "video/FrameConversion.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

namespace kelomira::viewer {

bool CFrameConversion::ToRgb32(const I420View& frame, uint8_t* rgb, int stride, int width, int height) {
    if (width <= 0 || height <= 0 || stride < width * 4 || frame.width <= 0 || frame.height <= 0)
        return false;
    if (frame.width == width && frame.height == height)
        return libyuv::I420ToARGB(frame.y, frame.yStride, frame.u, frame.uStride, frame.v, frame.vStride, rgb,
                                  stride, width, height) == 0;
    // Converted at the frame's size, then scaled: libyuv's nearest-pixel scale of 32-bit pixels is
    // vectorised, that of the 8-bit planes is not.
    const int frameStride = frame.width * 4;
    converted_.resize(static_cast<size_t>(frameStride) * frame.height);
    if (libyuv::I420ToARGB(frame.y, frame.yStride, frame.u, frame.uStride, frame.v, frame.vStride,
                           converted_.data(), frameStride, frame.width, frame.height) != 0)
        return false;
    return libyuv::ARGBScale(converted_.data(), frameStride, frame.width, frame.height, rgb, stride, width,
                             height, libyuv::kFilterNone) == 0;
}

}  // namespace kelomira::viewer
