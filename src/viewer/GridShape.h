#pragma once

#include <QSize>

namespace kelomira::viewer {

// How a grid of camera cells fills the room it has.
struct GridShape {
    int columns = 1;
    int rows = 1;         // all of them, shown or a scroll away
    int visibleRows = 1;  // the rows that fit on one screen
    QSize cell;           // every cell's size
    bool Scrolls() const { return visibleRows < rows; }
    int VisibleCells(int count) const;
};

// The grid for count cameras in room: the layout for count (1, 2, 4, 6, 9, 12, 16 cells: the smallest of
// columns x rows, with one column more than rows at most, that holds them), with cells no smaller than
// smallestCell. Where the room is too narrow for all columns there are fewer, with rows of cells no flatter
// than two to one, and the rest of the rows a scroll away; where it is too low, only the rows that fit
// are shown at once.
GridShape FitGrid(int count, const QSize& room, const QSize& smallestCell);

}  // namespace kelomira::viewer
