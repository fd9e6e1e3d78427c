/*
 * Checks the arithmetic that places the view and its parts, with plain numbers and no window.
 * Rectangles are left, top, right, bottom; sizes are width, height. SizeStepRect and
 * TrackParentResize choose a rectangle whose height is provisional, and LayoutView then sets the
 * final height from the width and places the parts, so a compact view is 146 high before the
 * layout and 143 after it. The last test covers the text form of a device address.
 */
#include "RectCompare.h"
#include "view/DeviceAddress.h"
#include "view/ViewLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace kelomira;

TEST(ViewLayout, TheCompactViewOfTheWorkedExample) {
    const ViewLayout layout = LayoutView(Rect{0, 0, 526, 146}, Size2D{800, 600});
    EXPECT_EQ(layout.view, (Rect{0, 0, 526, 143}));
    EXPECT_EQ(layout.canvas, (Rect{1, 1, 467, 116}));
    EXPECT_EQ(layout.side, (Rect{467, 1, 525, 116}));
    // The five buttons are 55 wide and start 57 apart, which leaves gaps of 2: the first ends at
    // 58, the second starts at 60.
    const int lefts[] = {3, 60, 117, 174, 231};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(layout.rowButtons[static_cast<size_t>(k)], (Rect{lefts[k], 118, lefts[k] + 55, 140}));
    EXPECT_EQ(layout.generateButton, (Rect{344, 118, 399, 140}));
    EXPECT_EQ(layout.slider, (Rect{401, 118, 478, 140}));
    EXPECT_EQ(layout.badge, (Rect{467, 50, 517, 64}));
}

// A width of 1200 gives a height of 311 whether 300 or 311 came in. In a parent 250 high the
// bottom edge stays inside and the top becomes 250 - 311 = -61.
TEST(ViewLayout, TheHeightFollowsTheWidthAndSticksOutAtTheTopWhenThereIsNoRoom) {
    const struct {
        const char* name;
        Rect view;
        Size2D parent;
        Rect laidOut;
    } rows[] = {
        {"already in proportion", {10, 20, 536, 163}, {800, 600}, {10, 20, 536, 163}},
        {"full width", {0, 0, 1200, 300}, {1200, 400}, {0, 0, 1200, 311}},
        {"too high for the parent", {0, 0, 1200, 300}, {1200, 250}, {0, -61, 1200, 250}},
        {"exactly as high as the parent", {0, 0, 1200, 300}, {1200, 311}, {0, 0, 1200, 311}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LayoutView(row.view, row.parent).view, row.laidOut);
    }
}

// Doubling 526 in a parent 800 wide can add only 274; the height gains a quarter of that, 68, so
// 143 becomes 211. Full width takes a quarter of the width as its height: 1200 gives 300.
TEST(ViewLayout, SizeSteps) {
    const Rect compact{0, 0, 526, 143};
    const struct {
        const char* name;
        SizeMode current;
        int requested;
        Rect view;
        Size2D parent;
        std::optional<Rect> result;  // before the layout fixes the height
    } rows[] = {
        {"the current step does nothing", SizeCompact, SizeCompact, compact, {800, 600}, std::nullopt},
        {"a parent too narrow", SizeCompact, SizeFullWidth, compact, {525, 600}, std::nullopt},
        {"a parent too low", SizeCompact, SizeFullWidth, compact, {800, 145}, std::nullopt},
        {"double grows by what the parent has left",
         SizeCompact,
         SizeDouble,
         compact,
         {800, 600},
         Rect{0, 0, 800, 211}},
        {"double shifts left to stay inside",
         SizeCompact,
         SizeDouble,
         {300, 10, 826, 153},
         {1000, 600},
         Rect{0, 10, 1000, 271}},
        {"double from full width",
         SizeFullWidth,
         SizeDouble,
         {0, 0, 1200, 311},
         {1200, 400},
         Rect{0, 0, 1052, 292}},
        {"double from full width in a small parent",
         SizeFullWidth,
         SizeDouble,
         {0, 0, 900, 250},
         {900, 250},
         Rect{0, 0, 900, 250}},
        {"full width", SizeCompact, SizeFullWidth, {40, 30, 566, 173}, {1200, 400}, Rect{0, 30, 1200, 330}},
        {"full width shifted up, never above the top",
         SizeCompact,
         SizeFullWidth,
         {40, 30, 566, 173},
         {1200, 250},
         Rect{0, 0, 1200, 300}},
        {"compact keeps the top-left corner",
         SizeDouble,
         SizeCompact,
         {100, 50, 900, 276},
         {1200, 400},
         Rect{100, 50, 626, 196}},
        {"an unknown step leaves the view as it is", SizeCompact, 7, compact, {800, 600}, compact},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SizeStepRect(row.current, row.requested, row.view, row.parent), row.result);
    }
}

// Left and right scale with the parent's width: 100 and 700 become 200 and 1400, and the height a
// quarter of the new width, 300. In the second row 600 * 700 / 800 = 525 is below 584, so the
// compact size is taken.
TEST(ViewLayout, ParentTrackingRescalesOrFallsBackToCompact) {
    const struct {
        const char* name;
        Rect view;
        Size2D from;
        Size2D to;
        Rect result;
        bool fellBack;
    } rows[] = {
        {"twice as wide", {100, 0, 700, 176}, {800, 400}, {1600, 800}, {200, 0, 1400, 300}, false},
        {"narrower than 584 comes out compact",
         {0, 0, 600, 161},
         {800, 400},
         {700, 400},
         {0, 0, 526, 146},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TrackedView tracked = TrackParentResize(row.view, row.from, row.to);
        EXPECT_EQ(tracked.view, row.result);
        EXPECT_EQ(tracked.fellBack, row.fellBack);
    }
    // A parent of exactly 526 by 146 still has room; one pixel less in either direction counts as
    // collapsed.
    EXPECT_TRUE(IsCollapsedParent({525, 600}));
    EXPECT_TRUE(IsCollapsedParent({800, 145}));
    EXPECT_FALSE(IsCollapsedParent({526, 146}));
}

TEST(ViewLayout, TheDeviceAddressKeepsItsPort) {
    EXPECT_EQ(FormatDeviceAddress("10.0.0.5", 80), "10.0.0.5:80");
    EXPECT_EQ(FormatDeviceAddress("cam.local", 8080), "cam.local:8080");
    // A host with colons of its own gets brackets, so that the port can be told apart; one already
    // in brackets gets no second pair.
    EXPECT_EQ(FormatDeviceAddress("::1", 8080), "[::1]:8080");
    EXPECT_EQ(FormatDeviceAddress("fe80::1%eth0", 81), "[fe80::1%eth0]:81");
    EXPECT_EQ(FormatDeviceAddress("[::1]", 8080), "[::1]:8080");
    EXPECT_EQ(FormatDeviceAddress("", 80), ":80");
}
