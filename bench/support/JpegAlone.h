#pragma once

#include <cstdint>
#include <string>
#include <vector>

// libjpeg-turbo on its own, with the settings of Qt's JPEG writer (quality 75, no optimised coding): the
// floor under any decoding and encoding through an image library on top of it.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // three bytes a pixel, row after row
};

// Ends the program when the file cannot be read or decoded.
RgbPicture DecodeJpegFile(const std::string& path);
void EncodeJpegFile(const RgbPicture& picture, const std::string& path, int quality = 75);
