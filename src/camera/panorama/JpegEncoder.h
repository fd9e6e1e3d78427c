#ifndef KELOMIRA_CAMERA_PANORAMA_JPEG_ENCODER_H
#define KELOMIRA_CAMERA_PANORAMA_JPEG_ENCODER_H

#include <optional>
#include <string>

#include "panorama/RgbImage.h"

namespace kelomira::camera {

// The picture as a baseline JPEG file in memory; nullopt when libjpeg refuses it (for instance a side longer
// than 65500 pixels).
std::optional<std::string> EncodeJpeg(const RgbImage& image, int quality);

}  // namespace kelomira::camera

#endif
