/*
 * Computes a grid's columns, rows and cell size in whole pixels from the camera count and the
 * room.
 */
#include "GridShape.h"

#include <algorithm>
#include <cmath>

namespace kelomira::viewer {

int GridShape::VisibleCells(int count) const {
    return std::min(count, columns * visibleRows);
}

GridShape FitGrid(int count, const QSize& room, const QSize& smallestCell) {
    // Raising each value to at least 1 keeps the divisions below from dividing by zero.
    count = std::max(1, count);
    const int width = std::max(1, room.width());
    const int height = std::max(1, room.height());
    const int minWidth = std::max(1, smallestCell.width());
    const int minHeight = std::max(1, smallestCell.height());

    const int wanted = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    GridShape shape;
    shape.columns = std::clamp(width / minWidth, 1, wanted);
    // Rounds up so that a part-filled last row counts. Five cameras in 640 x 480 with cells of at
    // least 320 x 240: wanted is 3, two columns fit, giving three rows, two of them visible.
    shape.rows = (count + shape.columns - 1) / shape.columns;
    const int cellWidth = std::max(minWidth, width / shape.columns);
    int fitRows = std::max(1, height / minHeight);
    // With fewer columns than the layout wants the cells widen; their height keeps up with them.
    if (shape.columns < wanted)
        fitRows = std::min(fitRows, std::max(1, height / std::max(minHeight, (cellWidth + 1) / 2)));
    shape.visibleRows = std::min(shape.rows, fitRows);
    shape.cell = QSize(cellWidth, std::max(minHeight, height / shape.visibleRows));
    return shape;
}

}  // namespace kelomira::viewer
