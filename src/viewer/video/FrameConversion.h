#pragma once

#include <cstdint>
#include <vector>

namespace kelomira::viewer {

// A decoded frame's three 4:2:0 planes, as the decoder left them.
struct I420View {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
    int width = 0;
    int height = 0;
};

// Turns frames into 32-bit RGB (0xffRRGGBB, little-endian: the X server's 24-bit pixels and QImage's
// RGB32) at any size in one call: the colour conversion and a nearest-pixel scale, with the frame at its
// own size kept between frames so that a stream of one size allocates nothing after its first frame.
class CFrameConversion {
public:
    // Writes width x height pixels into rgb, stride bytes a row; false for an empty frame or target.
    bool ToRgb32(const I420View& frame, uint8_t* rgb, int stride, int width, int height);

private:
    std::vector<uint8_t> converted_;
};

}  // namespace kelomira::viewer
