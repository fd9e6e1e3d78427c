#ifndef KELOMIRA_CAMERA_BRIDGE_JPEG_DECODER_H
#define KELOMIRA_CAMERA_BRIDGE_JPEG_DECODER_H

#include <optional>
#include <string>
#include <string_view>

#include "panorama/RgbImage.h"

namespace kelomira::camera::bridge {

// A camera's JPEG picture as RGB; nullopt with *error when it is no JPEG, is cut short or damaged (any
// warning of libjpeg's), takes more than 100 scans, or is larger than 8192 pixels either way.
std::optional<RgbImage> DecodeJpeg(std::string_view jpeg, std::string* error);

}  // namespace kelomira::camera::bridge

#endif
