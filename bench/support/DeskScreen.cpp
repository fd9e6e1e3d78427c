#include "DeskScreen.h"

#include "ScreenPixels.h"
#include "ViewerProcess.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

// The narrowest frame looked for: below the compact panel's 526 pixels, which a cell may shrink.
constexpr int kMinFrameWidth = 240;
constexpr int kMinFrameHeight = 60;
// Rows a frame's side may be hidden for, where a child widget lies over it.
constexpr int kSideGap = 4;

// screen is in Format_RGB32: a whole screen is read several times a second.
bool IsFrame(const QImage& screen, int x, int y) {
    return viewer_test::IsPanelFrame(reinterpret_cast<const QRgb*>(screen.constScanLine(y))[x]);
}

int FrameRun(const QImage& screen, int y, int left, int right) {
    int run = 0;
    for (int x = left; x <= right; ++x)
        run += IsFrame(screen, x, y);
    return run;
}

// The frame whose top edge runs from left to right along row top, if its sides and bottom are there.
QRect FrameBelow(const QImage& screen, int top, int left, int right) {
    int bottom = top;
    for (int y = top + 1, missing = 0; y < screen.height() && missing <= kSideGap; ++y) {
        if (IsFrame(screen, left, y) && IsFrame(screen, right, y)) {
            bottom = y;
            missing = 0;
        } else {
            ++missing;
        }
    }
    const int width = right - left + 1;
    if (bottom - top + 1 < kMinFrameHeight || FrameRun(screen, bottom, left, right) < width * 9 / 10)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

bool ShowsPanorama(const QImage& screen, const QRect& frame) {
    const QRect canvas = viewer_test::PlacesInFrame(frame).canvas & screen.rect();
    int samples = 0;
    int colourful = 0;
    for (int y = canvas.top() + 2; y < canvas.bottom() - 1; y += 4)
        for (int x = canvas.left() + 2; x < canvas.right() - 1; x += 4) {
            const QRgb p = screen.pixel(x, y);
            ++samples;
            colourful +=
                std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 20;
        }
    return samples > 0 && colourful > samples / 2;
}

std::vector<PanelSeen> PanelsOnScreen(const QImage& picture) {
    const QImage screen = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<PanelSeen> panels;
    for (int y = 0; y + kMinFrameHeight <= screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            if (!IsFrame(screen, x, y))
                continue;
            const int left = x;
            while (x + 1 < screen.width() && IsFrame(screen, x + 1, y))
                ++x;
            // A top edge: the row above is not frame, the sides go down.
            if (x - left + 1 < kMinFrameWidth || (y > 0 && IsFrame(screen, left + 1, y - 1)))
                continue;
            const QRect frame = FrameBelow(screen, y, left, x);
            if (!frame.isEmpty())
                panels.push_back({frame, ShowsPanorama(screen, frame)});
        }
    return panels;
}

int CellsShowingPanorama(const std::vector<PanelSeen>& panels, QSize screen, int columns, int rows) {
    std::set<std::pair<int, int>> cells;
    for (const PanelSeen& panel : panels)
        if (panel.panorama)
            cells.insert({panel.frame.center().x() * columns / screen.width(),
                          panel.frame.center().y() * rows / screen.height()});
    return static_cast<int>(cells.size());
}
