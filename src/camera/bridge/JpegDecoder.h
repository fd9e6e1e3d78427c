#ifndef KELOMIRA_CAMERA_BRIDGE_JPEG_DECODER_H
#define KELOMIRA_CAMERA_BRIDGE_JPEG_DECODER_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/PictureSize.h"
#include "bridge/StopSignal.h"
#include "panorama/RgbImage.h"

namespace kelomira::camera::bridge {

// At most this much of libjpeg's own memory per decode. A picture in several scans (progressive, for
// instance) keeps coefficients for the whole picture at its full size, about 2 bytes a pixel for each
// component whatever the scale: 51 MiB for a 4096 x 2160 picture without chroma subsampling, 192 MiB for
// 8192 x 8192 at 4:2:0, which is refused.
inline constexpr std::size_t kJpegWorkingBytes = 64 * 1024 * 1024;

// A camera's JPEG picture as RGB, decoded at the smallest of libjpeg's scales (eighths of its full size,
// never more than the full size) that is at least atLeast both ways; at full size without atLeast.
// nullopt with *error when it is no JPEG, is cut short or damaged (any warning of libjpeg's), takes more
// than 100 scans, is larger than 8192 pixels either way or needs more than kJpegWorkingBytes to decode.
// A raised stop abandons the decode within a row of the picture or a scan of its stream, with nullopt.
// Beyond libjpeg's share the decode holds the picture at the scale chosen, 3 bytes a pixel, and one row.
std::optional<RgbImage> DecodeJpeg(std::string_view jpeg, std::optional<PictureSize> atLeast,
                                   std::string* error, const StopSignal* stop = nullptr);

}  // namespace kelomira::camera::bridge

#endif
