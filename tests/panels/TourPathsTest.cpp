/*
 * Checks how tour points get their rectangles and how the paths are built from them, on records
 * filled by hand without a panel or camera. AttachPresetRects comes first and copies the boxes of
 * the presets into the points, then BuildTourPaths turns neighbouring boxes into segments. Both
 * work in place on records of fixed size, so the tests also cover what stays untouched and what
 * happens to counts that are too large.
 */
#include "panels/TourPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace kelomira;

namespace {

using Points = std::vector<std::pair<float, float>>;

// Reads just the counted entries, so leftovers behind the count do not enter the comparison.
Points PathOf(const TourPathList& paths, int tour) {
    Points points;
    const TourPath& path = paths.paths[tour];
    for (int i = 0; i < path.count; ++i)
        points.emplace_back(path.points[i][0], path.points[i][1]);
    return points;
}

// One tour whose points have the given rectangles.
std::unique_ptr<PtzTourList> TourWith(const std::vector<QrxRect>& rects) {
    // The record has room for several tours of hundreds of points, so it lives on the heap and not
    // on the test's stack.
    auto tours = std::make_unique<PtzTourList>();
    tours->count = 1;
    tours->tours[0].pointCount = static_cast<int32_t>(rects.size());
    for (size_t j = 0; j < rects.size(); ++j)
        tours->tours[0].pointRects[j] = rects[j];
    return tours;
}

}  // namespace

// Middles are integer divisions that round toward zero: 20 and 41 give 30, 0 and 11 give 5, and
// -10 and -3 give -6. A single point still leaves one entry, the start of a segment that has no
// end.
TEST(TourPaths, EachSegmentRunsFromOnePresetsRightEdgeToTheNextOnesLeftEdge) {
    const struct {
        const char* name;
        std::vector<QrxRect> rects;
        Points path;
    } rows[] = {
        {"no points: the path stays as it was", {}, {{7, 7}}},
        {"one point: no segment", {{10, 20, 30, 41}}, {{30, 30}}},
        {"two points", {{10, 20, 30, 40}, {100, 0, 120, 11}}, {{30, 30}, {100, 5}}},
        {"three points: two segments",
         {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, -10, 110, -3}},
         {{30, 30}, {50, 70}, {70, 70}, {90, -6}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto tours = TourWith(row.rects);
        auto paths = std::make_unique<TourPathList>();
        paths->count = 1;
        // The path is seeded with one point at 7, 7, so that a tour without points can be seen to
        // leave it alone.
        paths->paths[0].count = 1;
        paths->paths[0].points[0][0] = 7;
        paths->paths[0].points[0][1] = 7;
        BuildTourPaths(*tours, *paths);
        EXPECT_EQ(PathOf(*paths, 0), row.path);
    }
}

TEST(TourPaths, PointsTakeTheirPresetsRectanglesAndKeepTheirOwnWithoutOne) {
    auto presets = std::make_unique<PointList>();
    presets->count = 3;
    presets->entries[0] = {4, {}, {}, {}, {1, 1, 2, 2}};
    presets->entries[1] = {2, {}, {}, {}, {3, 3, 4, 4}};
    presets->entries[2] = {4, {}, {}, {}, {9, 9, 9, 9}};  // a second preset 4: the first one counts
    // The middle point starts with a rectangle of its own, which must survive because its index 7
    // asks for a preset 8 that is not there.
    auto tours = TourWith({{0, 0, 0, 0}, {5, 5, 6, 6}, {0, 0, 0, 0}});
    tours->tours[0].points[0].presetIndex = 3;
    tours->tours[0].points[1].presetIndex = 7;  // no preset 8
    tours->tours[0].points[2].presetIndex = 1;
    // The match goes by preset number, not by place in the list: index 3 finds number 4 in the
    // first entry, and index 1 finds number 2 in the second.
    AttachPresetRects(*tours, *presets);
    const QrxRect* rects = tours->tours[0].pointRects;
    EXPECT_EQ(rects[0].left, 1);
    EXPECT_EQ(rects[1].left, 5);
    EXPECT_EQ(rects[2].left, 3);
}

// Counts beyond the records' room: walking them stays inside each record (the sanitizer build watches).
TEST(TourPaths, CountsBeyondTheRecordsAreCutToTheirRoom) {
    auto presets = std::make_unique<PointList>();
    // One more than the list has room for, like the 9 tours and 301 points below.
    presets->count = 301;
    for (auto& entry : presets->entries)
        entry.number = 1;
    auto tours = std::make_unique<PtzTourList>();
    tours->count = 9;
    for (auto& tour : tours->tours) {
        tour.pointCount = 301;
        for (auto& rect : tour.pointRects)
            rect = {10, 10, 20, 20};
    }
    auto paths = std::make_unique<TourPathList>();
    paths->count = 9;
    AttachPresetRects(*tours, *presets);
    BuildTourPaths(*tours, *paths);
    // A full tour of 300 points gives 598 path entries, and the ninth tour is not looked at.
    for (int t = 0; t < kTourCapacity; ++t)
        EXPECT_EQ(paths->paths[t].count, 2 * kTourPointCapacity - 2);
    EXPECT_EQ(ToursIn(*tours), kTourCapacity);
    EXPECT_EQ(PointsIn(tours->tours[0]), kTourPointCapacity);
    EXPECT_EQ(PresetsIn(*presets), kPointListCapacity);
}
