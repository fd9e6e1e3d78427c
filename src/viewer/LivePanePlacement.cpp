#include "LivePanePlacement.h"

#include <algorithm>
#include <functional>

namespace kelomira::viewer {
namespace {

struct PaneShape {
    QSize picture;
    int caption;

    // The picture keeps its shape inside the pane's 1-pixel frame, so that a stream is shown pixel for pixel
    // in a pane 2 pixels wider than it.
    QSize ForWidth(int width) const {
        const int inner = std::max(0, width - 2);
        return QSize(width, inner * picture.height() / std::max(1, picture.width()) + 2 + caption);
    }
    // The widest pane that fits into room, or 0. The pane's height grows with its width.
    int FitWidth(const QSize& room, int minWidth) const {
        if (room.width() < minWidth || ForWidth(minWidth).height() > room.height())
            return 0;
        int low = minWidth;
        int high = room.width();
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (ForWidth(middle).height() <= room.height())
                low = middle;
            else
                high = middle - 1;
        }
        return low;
    }
};

}  // namespace

QRect PlaceLivePane(const QSize& page, const QRect& panel, const QSize& pictureShape, int captionHeight,
                    const LivePaneRoom& room) {
    const PaneShape shape{pictureShape, captionHeight};
    const int g = room.gap;
    const int w = page.width();
    const int h = page.height();
    if (panel.width() <= 1 || panel.height() <= 1) {
        const int width = shape.FitWidth(QSize(w - 2 * g, h - 2 * g), room.minPictureWidth);
        if (width == 0)
            return QRect();
        const QSize size = shape.ForWidth(width);
        return QRect(QPoint((w - size.width()) / 2, (h - size.height()) / 2), size);
    }
    // Lines the pane up with the panel's edge where it can, inside the page's far margin.
    auto alongTop = [&](int height) { return std::clamp(panel.top(), 0, std::max(0, h - g - height)); };
    auto alongLeft = [&](int width) { return std::clamp(panel.left(), 0, std::max(0, w - g - width)); };

    QRect best;
    auto consider = [&](const QSize& space, const std::function<QPoint(QSize)>& at) {
        const int width = shape.FitWidth(space, room.minPictureWidth);
        if (width > best.width()) {
            const QSize size = shape.ForWidth(width);
            best = QRect(at(size), size);
        }
    };
    const int besideHeight = std::max(0, h - g - std::max(0, panel.top()));
    const int right = panel.right() + 1 + g;
    consider(QSize(w - g - right, besideHeight),
             [&](QSize size) { return QPoint(right, alongTop(size.height())); });
    const int below = panel.bottom() + 1 + g;
    consider(QSize(w - g, h - g - below), [&](QSize size) { return QPoint(alongLeft(size.width()), below); });
    consider(QSize(panel.left() - 2 * g, besideHeight),
             [&](QSize size) { return QPoint(panel.left() - g - size.width(), alongTop(size.height())); });
    consider(QSize(w - g, panel.top() - 2 * g),
             [&](QSize size) { return QPoint(alongLeft(size.width()), panel.top() - g - size.height()); });
    return best;
}

}  // namespace kelomira::viewer
