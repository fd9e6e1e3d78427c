#pragma once

#include <QRect>
#include <QSize>

namespace kelomira::viewer {

struct LivePaneRoom {
    int gap = 8;                // between the panel and the pane, and from the page's far edges
    int minPictureWidth = 120;  // below this the pane is not shown
};

// Where the live picture goes on a tab's page of size page, around the panel at panel (empty, or 1 x 1,
// while the panel is collapsed or not there). The pane is a picture of pictureShape's proportions with a
// caption line of captionHeight under it. It goes into whichever room the panel leaves, to its right, below
// it, to its left or above it, it is largest in: next to the panel and lined up with its top or left edge,
// as large as the room holds with the picture's proportions. Without a panel it takes the middle of the
// page. An empty rectangle when no room takes the smallest picture.
QRect PlaceLivePane(const QSize& page, const QRect& panel, const QSize& pictureShape, int captionHeight,
                    const LivePaneRoom& room = {});

}  // namespace kelomira::viewer
