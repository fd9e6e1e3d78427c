#pragma once

#include <QImage>

namespace kelomira {

// The picture at twice its width and height, bilinear with each output pixel sampled at its centre, as the
// raster engine's smooth transform draws it; the edges repeat the outermost pixels. Made on this thread in
// one pass over the picture, in about half the raster engine's time. A picture that is not RGB32 gives a
// null picture.
QImage DoubledBilinear(const QImage& picture);

}  // namespace kelomira
