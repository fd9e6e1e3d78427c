#pragma once

#include <QImage>
#include <QRect>

#include <vector>

// The panels a picture of the desk's screen shows, found by the yellow frame each panel draws around its
// view, and whether each one's canvas shows a panorama.
struct PanelSeen {
    QRect frame;
    bool panorama = false;
};

std::vector<PanelSeen> PanelsOnScreen(const QImage& screen);

// The cells of a columns x rows grid over the screen that hold a panel showing its panorama, each counted
// once (a panel belongs to the cell its centre is in).
int CellsShowingPanorama(const std::vector<PanelSeen>& panels, QSize screen, int columns, int rows);
