#ifndef KELOMIRA_CAMERA_PANORAMA_RGB_IMAGE_H
#define KELOMIRA_CAMERA_PANORAMA_RGB_IMAGE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelomira::camera {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// A picture of 8-bit RGB pixels, row after row from the top, three bytes each.
class RgbImage {
public:
    RgbImage(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 3) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    const uint8_t* Row(int y) const { return pixels_.data() + Offset(0, y); }

    // Both ignore points outside the picture, so shapes may reach over its edges.
    void Set(int x, int y, Rgb colour) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return;
        }
        uint8_t* pixel = pixels_.data() + Offset(x, y);
        pixel[0] = colour.red;
        pixel[1] = colour.green;
        pixel[2] = colour.blue;
    }
    void FillRect(int left, int top, int right, int bottom, Rgb colour) {
        for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, width_); ++x) {
                Set(x, y, colour);
            }
        }
    }

private:
    std::size_t Offset(int x, int y) const { return (static_cast<std::size_t>(y) * width_ + x) * 3; }

    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace kelomira::camera

#endif
