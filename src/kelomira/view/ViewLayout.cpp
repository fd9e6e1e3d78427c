/*
 * Works out the view's rectangles by plain arithmetic, without touching a widget. SizeStepRect and
 * TrackParentResize propose a new rectangle when the slider or a changed parent calls for one, and
 * LayoutView then settles the height and places the children. The heights the first two return are
 * provisional, so their result has to pass through LayoutView before the children fit.
 */
#include "view/ViewLayout.h"

#include "generation/CoordinateMapping.h"

namespace kelomira {
namespace {

int Width(const Rect& r) {
    return r.right - r.left;
}

int Height(const Rect& r) {
    return r.bottom - r.top;
}

void Shift(Rect& r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

}  // namespace

ViewLayout LayoutView(Rect view, Size2D parent) {
    const int w = Width(view);
    const int h = Height(view);
    // Width 526 gives a height of (526 - 58) / 4 + 26 = 143. With top 500 in a parent 600 high,
    // bottom would be 643, so top moves up by 43 and the height stays 143.
    if (w - kSideStripWidth != 4 * (h - kButtonRowHeight)) {
        const int bottom = view.top + (w - kSideStripWidth) / 4 + kButtonRowHeight;
        if (bottom < parent.height) {
            view.bottom = bottom;
        } else {
            view.bottom = parent.height;
            view.top -= bottom - parent.height;
        }
    }

    ViewLayout layout;
    layout.view = view;
    // The one-pixel inset keeps the children off the border, where the view paints its frame.
    const Rect inner{1, 1, Width(view) - 1, Height(view) - 1};
    layout.canvas = {inner.left, inner.top, inner.right - kSideStripWidth, inner.bottom - kButtonRowHeight};
    layout.side = {layout.canvas.right, layout.canvas.top, inner.right, layout.canvas.bottom};
    const int rowTop = layout.canvas.bottom + 2;
    const int rowBottom = rowTop + kRowButtonHeight;
    for (int k = 0; k < 5; ++k)
        layout.rowButtons[static_cast<size_t>(k)] = {layout.canvas.left + 2 + 57 * k, rowTop,
                                                     layout.canvas.left + 57 + 57 * k, rowBottom};
    layout.generateButton = {layout.side.left - 123, rowTop, layout.side.left - 68, rowBottom};
    layout.slider = {layout.side.left - 66, rowTop, layout.side.left + 11, rowBottom};
    const int badgeTop = (layout.side.bottom - layout.side.top) / 2 - 7;
    layout.badge = {layout.side.left, badgeTop, layout.side.left + 50, badgeTop + 14};
    return layout;
}

std::optional<Rect> SizeStepRect(SizeMode current, int requested, Rect v, Size2D parent) {
    if (requested == current || IsCollapsedParent(parent))
        return std::nullopt;
    const int W = parent.width;
    const int H = parent.height;
    switch (requested) {
        case SizeCompact:
            v.right = v.left + kViewMinWidth;
            v.bottom = v.top + kViewMinHeight;
            break;
        case SizeDouble:
            if (current == SizeFullWidth) {
                v.right = v.left + kViewDoubleWidth;
                v.bottom = v.top + kViewDoubleHeight;
                if (kViewDoubleWidth > W)
                    v.right = W;
                if (kViewDoubleHeight > H)
                    v.bottom = H;
            } else {
                // Growth stops at the parent's width, so the shifts below can fit the view in
                // sideways. With left 300, width 526 and W 1200, right becomes 1352 and the view
                // moves left by 152 to 148.
                const int growth = std::min(W - Width(v), kViewMinWidth);
                v.right += growth;
                v.bottom += growth / 4;
                if (v.right > W)
                    Shift(v, W - v.right, 0);
                if (v.left < 0)
                    Shift(v, -v.left, 0);
                if (v.bottom > H)
                    Shift(v, 0, H - v.bottom);
                if (v.top < 0)
                    Shift(v, 0, -v.top);
            }
            break;
        case SizeFullWidth:
            v.left = 0;
            v.right = W;
            v.bottom = v.top + W / 4;
            if (v.bottom > H)
                Shift(v, 0, -std::min(v.bottom - H, v.top));
            break;
        default:
            break;
    }
    return v;
}

TrackedView TrackParentResize(Rect view, Size2D oldParent, Size2D newParent) {
    TrackedView tracked;
    Rect v = RescaleRect(Rect{0, 0, newParent.width, newParent.height}, view,
                         Rect{0, 0, oldParent.width, oldParent.height});
    v.bottom = v.top + Width(v) / 4;
    // The height is a quarter of the width here, so the height test decides: width 583 gives 145
    // and falls back, 584 gives 146 and stays.
    if (Height(v) < kViewMinHeight || Width(v) < kViewMinWidth) {
        tracked.fellBack = true;
        v.right = v.left + kViewMinWidth;
        v.bottom = v.top + kViewMinHeight;
    }
    tracked.view = v;
    return tracked;
}

}  // namespace kelomira
