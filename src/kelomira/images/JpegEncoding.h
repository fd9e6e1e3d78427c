#pragma once

#include <QImage>

class QIODevice;

namespace kelomira {

// Qt's JPEG writer's quality when none is asked for.
constexpr int kDefaultJpegQuality = 75;

// Writes picture to device as a baseline JPEG with the settings of Qt's JPEG writer (its default quality,
// the picture's density), encoded by libjpeg-turbo straight from the picture's rows. False when the picture
// cannot be encoded (it is null, or too large for JPEG) or the device does not take all of it.
bool EncodeJpeg(const QImage& picture, QIODevice& device);

}  // namespace kelomira
