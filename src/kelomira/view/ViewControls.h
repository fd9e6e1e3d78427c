/*
 * Holds the control ids and the conversions between Rect, whose right and bottom are exclusive,
 * and Qt's QRect.
 */
#pragma once

#include "device/DeviceRecords.h"

#include <QRect>

namespace kelomira {

// The view's controls by template id.
constexpr int kPositionButton = 1001;
constexpr int kPresetButton = 1004;
constexpr int kCanvasControl = 1006;
constexpr int kTourButton = 1007;
constexpr int kSizeSlider = 1018;
constexpr int kGenerateButton = 1019;
constexpr int kGotoBadge = 1031;
constexpr int kFullImageChoice = 1033;
constexpr int kScaledImageChoice = 1034;

inline QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// QRect::right() is left + width - 1, so the edges are rebuilt from the size: left 10, width 5
// gives 15.
inline Rect FromQRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace kelomira
