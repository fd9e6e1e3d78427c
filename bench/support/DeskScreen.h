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

// Whether the canvas of the panel framed by frame shows a panorama: the canvas is grey without one (the flat
// background, or the dialog's own before its first repaint), and the simulator's panoramas are mostly sky
// and fields.
bool ShowsPanorama(const QImage& screen, const QRect& frame);

// The cells of a columns x rows grid over the screen that hold a panel showing its panorama, each counted
// once (a panel belongs to the cell its centre is in).
int CellsShowingPanorama(const std::vector<PanelSeen>& panels, QSize screen, int columns, int rows);
