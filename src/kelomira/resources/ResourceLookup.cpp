#include "resources/ResourceLookup.h"

#include <QString>

namespace kelomira {
namespace {

struct CursorResource {
    uint32_t id;
    int hotX;
    int hotY;
};

// The hand points with its index finger; the fingertip is the hot spot.
constexpr CursorResource kCursors[] = {{1031, 5, 0}};

}  // namespace

QImage LoadBitmapResource(uint32_t id) {
    const QImage image(QStringLiteral(":/kelomira/artwork/bitmap_%1.png").arg(id));
    // The files are 24-bit; drawing and raster operations want the native 32-bit layout.
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

QPixmap LoadBitmapPixmap(uint32_t id) {
    return QPixmap::fromImage(LoadBitmapResource(id));
}

std::optional<QCursor> LoadCursorResource(uint32_t id) {
    for (const auto& cursor : kCursors) {
        if (cursor.id != id)
            continue;
        const QPixmap image(QStringLiteral(":/kelomira/artwork/cursor_%1.png").arg(id));
        if (image.isNull())
            return std::nullopt;
        return QCursor(image, cursor.hotX, cursor.hotY);
    }
    return std::nullopt;
}

}  // namespace kelomira
