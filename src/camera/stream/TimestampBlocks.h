#ifndef KELOMIRA_CAMERA_STREAM_TIMESTAMP_BLOCKS_H
#define KELOMIRA_CAMERA_STREAM_TIMESTAMP_BLOCKS_H

#include <cstdint>
#include <optional>

#include "panorama/RgbImage.h"

namespace kelomira::camera {

// A frame's render time in its picture, for a viewer that measures latency: the milliseconds since the epoch,
// modulo 2^32, as a row of 32 square blocks on the bottom edge, ending at the right edge, most significant
// bit first, white for 1 and black for 0. A block's side is width / 64 pixels (at least 2), so the row takes
// half the width and survives the encoder's blur.
constexpr int kTimestampBits = 32;

int TimestampBlockSide(int width);
void DrawTimestampBlocks(RgbImage& picture, uint32_t milliseconds);
// Reads the blocks back from a decoded picture's luma (one byte a pixel, rows stride bytes apart); nullopt
// when the picture is too small to hold them.
std::optional<uint32_t> ReadTimestampBlocks(const uint8_t* luma, int width, int height, int stride);

}  // namespace kelomira::camera

#endif
