// Decodes JPEG files in tests with libjpeg, independently of the camera's encoder.
#ifndef KELOMIRA_TESTS_CAMERA_JPEG_TEST_DECODE_H
#define KELOMIRA_TESTS_CAMERA_JPEG_TEST_DECODE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelomira::testing {

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel, row after row

    const uint8_t* Pixel(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

// nullopt when file is no complete, valid JPEG (libjpeg's warnings about a cut file count as invalid).
std::optional<DecodedJpeg> DecodeJpeg(const std::string& file);

}  // namespace kelomira::testing

#endif
