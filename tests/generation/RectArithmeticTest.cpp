/*
 * Pins the integer arithmetic of RescaleRect and MoveRectWithin with worked numbers, without a
 * camera or a window. RescaleRect carries a rectangle from a source frame to a target frame, and
 * MoveRectWithin shifts one by the distance between two points, judging each axis separately
 * against the bounds.
 */
#include "generation/CoordinateMapping.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace kelomira;

static std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// EXPECT_EQ needs this to compare two rectangles. It compares edge by edge, so an inverted
// rectangle differs from its ordered form.
static bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

TEST(RescaleRect, WorkedCases) {
    struct Row {
        const char* name;
        Rect target, r, source, expected;
    };
    const Rect canvas{0, 0, 400, 100};
    // Near edges round down and far edges up. With offset frames, x is halved and y quartered:
    // left 10 + 50/2 = 35, top 20 + 50/4 = 32.5, so 32. Only a bottom equal to the top gets the
    // five pixels; one above it stays. A source without size sends the edges to 0, and the same
    // five-pixel rule then makes the bottom 5.
    const Row rows[] = {
        {"panorama into canvas", canvas, {1200, 300, 2400, 600}, PanoramaRect, {100, 25, 200, 50}},
        {"canvas back into panorama", PanoramaRect, {100, 25, 200, 50}, canvas, {1200, 300, 2400, 600}},
        {"a flat box gets five pixels of height",
         canvas,
         {0, 600, 4800, 600},
         PanoramaRect,
         {0, 50, 400, 55}},
        {"edges move outward", canvas, {1, 1, 4799, 1199}, PanoramaRect, {0, 0, 400, 100}},
        {"the clamped far box", canvas, {0, 0, 100, 10}, PanoramaRect, {0, 0, 9, 1}},
        {"a bottom above the top stays", canvas, {0, 600, 4800, 300}, PanoramaRect, {0, 50, 400, 25}},
        {"offset frames", {10, 20, 110, 70}, {50, 50, 150, 100}, {0, 0, 200, 200}, {35, 32, 85, 45}},
        {"a source without width or height maps onto the near edges",
         canvas,
         {3, 4, 5, 6},
         {7, 7, 7, 7},
         {0, 0, 0, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RescaleRect(row.target, row.r, row.source), row.expected);
    }
}

TEST(MoveRectWithin, EachAxisMovesOnlyWithinBounds) {
    struct Row {
        const char* name;
        int x1, y1, x2, y2;
        Rect expected;
    };
    const Rect bounds{0, 0, 600, 300};
    const Rect start{10, 10, 110, 60};
    // The shift is the second point minus the first. From 5 to -20 is -25, which would put left at
    // -15, so x stays while y still moves by 45. The far bounds are inclusive: 60 + 240 = 300 is
    // allowed, 60 + 241 is not.
    const Row rows[] = {
        {"left bound crossed, vertical move kept", 5, 5, -20, 50, {10, 55, 110, 105}},
        {"both axes inside", 0, 0, 20, 30, {30, 40, 130, 90}},
        {"exactly onto the far bounds", 0, 0, 490, 240, {500, 250, 600, 300}},
        {"past the bottom", 0, 0, 0, 241, {10, 10, 110, 60}},
        {"no move", 7, 7, 7, 7, start},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rect r = start;
        // The same rectangle serves as input and result, so a blocked axis shows its starting
        // values.
        MoveRectWithin(row.x1, row.y1, row.x2, row.y2, bounds, r, r);
        EXPECT_EQ(r, row.expected);
    }
}

TEST(MoveRectWithin, LeavesTheResultAloneOnABlockedAxis) {
    // With a separate result, a blocked axis is not even copied from the input: -1 and -3 remain,
    // while y becomes 10 + 5 and 60 + 5.
    Rect result{-1, -2, -3, -4};
    MoveRectWithin(0, 0, -100, 5, {0, 0, 600, 300}, {10, 10, 110, 60}, result);
    EXPECT_EQ(result, (Rect{-1, 15, -3, 65}));
}

}  // namespace
