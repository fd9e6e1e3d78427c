#pragma once

#include <QRect>
#include <QSize>

#include <functional>

namespace kelomira::viewer {

struct LivePaneRoom {
    int gap = 8;                // between the panel and the pane, and from the page's edges
    int minPictureWidth = 120;  // below this the pane is not shown
};

// Where the live picture goes on a tab's page of size page, around the panel at panel (empty, or 1 x 1,
// while the panel is collapsed or not there): in whichever room the panel leaves, to its right, below it,
// to its left or above it, the pane is largest, lined up with the panel's top or left edge and next to it.
// sizeFor gives the pane's size for a picture width. An empty rectangle when no room takes the smallest
// pane.
QRect PlaceLivePane(const QSize& page, const QRect& panel, const std::function<QSize(int)>& sizeFor,
                    const LivePaneRoom& room = {});

}  // namespace kelomira::viewer
