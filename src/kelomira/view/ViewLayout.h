#pragma once

#include "device/DeviceRecords.h"

#include <array>
#include <optional>

namespace kelomira {

// The view's size steps, chosen with the slider.
enum SizeMode { SizeCompact = 1, SizeDouble = 2, SizeFullWidth = 3 };

constexpr int kViewMinWidth = 526;   // the compact width; a narrower host window collapses the view
constexpr int kViewMinHeight = 146;  // the compact height asked for; the layout makes it 143
constexpr int kViewDoubleWidth = 1052;
constexpr int kViewDoubleHeight = 292;
constexpr int kSideStripWidth = 58;
constexpr int kButtonRowHeight = 26;
constexpr int kRowButtonWidth = 55;
constexpr int kRowButtonHeight = 22;

struct Size2D {
    int width = 0;
    int height = 0;
};

// Where every child of the view goes, in the view's client coordinates, once its height follows its width.
struct ViewLayout {
    Rect view;  // in the parent's client coordinates
    Rect canvas;
    Rect side;
    std::array<Rect, 5> rowButtons;  // 1001, 1004, 1007, 1033, 1034
    Rect generateButton;
    Rect slider;
    Rect badge;
};

// The view's height follows its width, so that the canvas keeps about the panorama's 4 : 1 proportion; a view
// that would reach below the parent sticks out at the top instead.
ViewLayout LayoutView(Rect view, Size2D parent);

// The view's rectangle for a size step asked for with the slider, or nothing when the step is the current one
// or the parent is too small.
std::optional<Rect> SizeStepRect(SizeMode current, int requested, Rect view, Size2D parent);

// Parent tracking after the parent's size changed: the view rescaled with it, or the compact size (fellBack)
// when the rescaled view would be too small.
struct TrackedView {
    Rect view;
    bool fellBack = false;
};
TrackedView TrackParentResize(Rect view, Size2D oldParent, Size2D newParent);

inline bool IsCollapsedParent(Size2D parent) {
    return parent.width < kViewMinWidth || parent.height < kViewMinHeight;
}

}  // namespace kelomira
