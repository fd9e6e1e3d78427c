#ifndef KELOMIRA_CAMERA_BRIDGE_JPEG_DECODER_H
#define KELOMIRA_CAMERA_BRIDGE_JPEG_DECODER_H

#include <optional>
#include <string>
#include <string_view>

#include "bridge/PictureSize.h"
#include "bridge/StopSignal.h"
#include "panorama/RgbImage.h"

namespace kelomira::camera::bridge {

// A camera's JPEG picture as RGB, decoded at the smallest of libjpeg's scales (eighths of its full size,
// never more than the full size) that is at least atLeast both ways; at full size without atLeast.
// nullopt with *error when it is no JPEG, is cut short or damaged (any warning of libjpeg's), takes more
// than 100 scans, or is larger than 8192 pixels either way.
// A raised stop abandons the decode within a row of the picture or a scan of its stream, with nullopt.
// Beyond libjpeg's share the decode holds the picture at the scale chosen, 3 bytes a pixel, and one row.
std::optional<RgbImage> DecodeJpeg(std::string_view jpeg, std::optional<PictureSize> atLeast,
                                   std::string* error, const StopSignal* stop = nullptr);

}  // namespace kelomira::camera::bridge

#endif
