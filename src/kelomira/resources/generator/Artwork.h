#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace kelomira::artwork {

struct Bitmap {
    uint32_t id;
    QImage image;  // 24 bits per pixel
};

// Every bitmap of the module, drawn from scratch.
std::vector<Bitmap> DrawBitmaps();

// The hand cursor, with transparency; its hot spot is the fingertip at (5, 0).
QImage DrawHandCursor();

}  // namespace kelomira::artwork
