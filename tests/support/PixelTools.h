#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

// Small helpers for reading rendered pictures back.

inline QImage FilledImage(int width, int height, const QColor& colour = Qt::white) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QRgb Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000u;
}

inline QRgb Opaque(const QColor& colour) {
    return colour.rgb() | 0xFF000000u;
}

// What the widget shows now, rendered through its own paint event.
inline QImage Rendered(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels that match, or an empty rectangle.
inline QRect MatchingBounds(const QImage& image, const std::function<bool(QRgb)>& matches) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (matches(Pixel(image, x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

inline bool IsDark(QRgb pixel) {
    return qRed(pixel) < 128 && qGreen(pixel) < 128 && qBlue(pixel) < 128;
}
