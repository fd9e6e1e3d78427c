#pragma once

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <optional>

namespace kelomira {

// The module's bitmaps (1004 to 1030) and its hand cursor (1031), looked up by resource id.

// A bitmap resource as an opaque 32-bit image; a null image for an id that names no bitmap.
QImage LoadBitmapResource(uint32_t id);
QPixmap LoadBitmapPixmap(uint32_t id);

// A cursor resource with its hot spot; nothing for an id that names no cursor.
std::optional<QCursor> LoadCursorResource(uint32_t id);

}  // namespace kelomira
