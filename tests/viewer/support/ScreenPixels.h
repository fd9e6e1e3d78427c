#pragma once

// Reading the panel back from a picture of the screen or of a widget.
#include "view/ViewLayout.h"

#include <QImage>
#include <QRect>

#include <cstdlib>
#include <vector>

namespace viewer_test {

inline bool Near(QRgb pixel, int red, int green, int blue, int tolerance) {
    return std::abs(qRed(pixel) - red) <= tolerance && std::abs(qGreen(pixel) - green) <= tolerance &&
           std::abs(qBlue(pixel) - blue) <= tolerance;
}

// The view box's 1-pixel outline (154, 205, 53) under the box's translucent fill (169, 255, 0).
inline bool IsViewBoxEdge(QRgb pixel) {
    return Near(pixel, 156, 212, 46, 3);
}

// The yellow frame the panel draws around its whole view.
inline bool IsPanelFrame(QRgb pixel) {
    return Near(pixel, 255, 226, 26, 0);
}

// The bounds of the view box inside area, or an empty rectangle when no closed outline is there.
inline QRect ViewBoxIn(const QImage& image, QRect area) {
    QRect bounds;
    int edge = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsViewBoxEdge(image.pixel(x, y))) {
                bounds |= QRect(x, y, 1, 1);
                ++edge;
            }
    const int perimeter = 2 * (bounds.width() + bounds.height());
    return bounds.width() >= 8 && bounds.height() >= 8 && edge >= perimeter * 7 / 10 ? bounds : QRect();
}

// The frame the viewer draws around the live picture: kFrameColour of CLivePicturePane.
inline bool IsLivePictureFrame(QRgb pixel) {
    return Near(pixel, 138, 148, 158, 0);
}

// The bounds of the rows and columns along which at least minWidth and minHeight pixels pass the test.
template <typename Test>
QRect FrameIn(const QImage& image, Test isFrame, int minWidth, int minHeight) {
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x)
            run += isFrame(image.pixel(x, y));
        if (run >= minWidth) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    for (int x = 0; x < image.width(); ++x) {
        int run = 0;
        for (int y = 0; y < image.height(); ++y)
            run += isFrame(image.pixel(x, y));
        if (run >= minHeight) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    if (top < 0 || left < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The live picture's frame on a picture of the window.
inline QRect LivePictureFrameIn(const QImage& image) {
    return FrameIn(image, IsLivePictureFrame, 100, 60);
}

// The panel's view on the picture: the rows and columns that its frame runs along.
// A view taller than its parent sticks out at the top, its top edge out of sight; its height follows its
// width.
inline QRect PanelFrameIn(const QImage& image, int minWidth = 400, int minHeight = 100) {
    QRect frame = FrameIn(image, IsPanelFrame, minWidth, minHeight);
    const int height = (frame.width() - kelomira::kSideStripWidth) / 4 + kelomira::kButtonRowHeight;
    if (!frame.isEmpty() && frame.height() < height)
        frame.setTop(frame.bottom() + 1 - height);
    return frame;
}

// Every compact panel's view on the picture, found by the top edge of its frame: a run of frame pixels as
// wide as the view with none above it.
inline std::vector<QRect> CompactPanelFramesIn(const QImage& image) {
    constexpr int kWidth = 526;
    constexpr int kHeight = 143;
    std::vector<QRect> frames;
    for (int y = 0; y + kHeight <= image.height(); ++y)
        for (int x = 0; x + kWidth <= image.width(); ++x) {
            if (!IsPanelFrame(image.pixel(x, y)) || (x > 0 && IsPanelFrame(image.pixel(x - 1, y))) ||
                (y > 0 && IsPanelFrame(image.pixel(x, y - 1))))
                continue;
            int run = 0;
            while (run < kWidth && IsPanelFrame(image.pixel(x + run, y)))
                ++run;
            if (run == kWidth && IsPanelFrame(image.pixel(x, y + kHeight - 1))) {
                frames.emplace_back(x, y, kWidth, kHeight);
                x += kWidth;
            }
        }
    return frames;
}

// The mean difference per colour channel between area of the screen and picture stretched over it,
// leaving out the pixels in skip.
inline double MeanDifference(const QImage& screen, QRect area, const QImage& picture, QRect skip = QRect()) {
    const QImage stretched = picture.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double total = 0;
    long count = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            if (skip.contains(area.left() + x, area.top() + y))
                continue;
            const QRgb a = screen.pixel(area.left() + x, area.top() + y);
            const QRgb b = stretched.pixel(x, y);
            total +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            count += 3;
        }
    return count > 0 ? total / count : 255;
}

}  // namespace viewer_test
