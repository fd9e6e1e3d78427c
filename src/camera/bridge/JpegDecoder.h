#ifndef KELOMIRA_CAMERA_BRIDGE_JPEG_DECODER_H
#define KELOMIRA_CAMERA_BRIDGE_JPEG_DECODER_H

#include <optional>
#include <string>
#include <string_view>

#include "bridge/StopSignal.h"
#include "panorama/RgbImage.h"

namespace kelomira::camera::bridge {

// A camera's JPEG picture as RGB; nullopt with *error when it is no JPEG, is cut short or damaged (any
// warning of libjpeg's), takes more than 100 scans, or is larger than 8192 pixels either way.
// A raised stop abandons the decode within a row of the picture or a scan of its stream, with nullopt.
std::optional<RgbImage> DecodeJpeg(std::string_view jpeg, std::string* error,
                                   const StopSignal* stop = nullptr);

}  // namespace kelomira::camera::bridge

#endif
