/*
 * Turns the camera's tour points into drawable lines: points take the boxes of their presets, and
 * the boxes are then joined by segments. AttachPresetRects has to run first, because
 * BuildTourPaths looks only at the rectangles.
 */
#include "panels/TourPaths.h"

#include <cstdint>

namespace kelomira {

void AttachPresetRects(PtzTourList& tours, const PointList& presets) {
    const int presetCount = PresetsIn(presets);
    for (int t = 0; t < ToursIn(tours); ++t) {
        PtzTourEntry& tour = tours.tours[t];
        for (int j = 0; j < PointsIn(tour); ++j) {
            // In 64 bits: a preset number of INT32_MIN has no predecessor in 32.
            const int64_t wanted = static_cast<int64_t>(tour.points[j].presetIndex) + 1;
            for (int i = 0; i < presetCount; ++i) {
                if (presets.entries[i].number == wanted) {
                    tour.pointRects[j] = presets.entries[i].box;
                    break;
                }
            }
        }
    }
}

void BuildTourPaths(const PtzTourList& tours, TourPathList& paths) {
    const int tourCount = std::min(ToursIn(tours), std::clamp(paths.count, 0, kTourCapacity));
    for (int t = 0; t < tourCount; ++t) {
        const PtzTourEntry& tour = tours.tours[t];
        TourPath& path = paths.paths[t];
        const int m = PointsIn(tour);
        int n = 0;
        auto append = [&](int32_t x, int32_t y) {
            path.points[n][0] = static_cast<float>(x);
            path.points[n][1] = static_cast<float>(y);
            ++n;
        };
        // The first point adds its right edge, the last its left and those between add both, so 3
        // points give 4 entries. A lone point gives 1, which makes no segment.
        for (int j = 0; j < m; ++j) {
            const QrxRect& r = tour.pointRects[j];
            // The sum is taken in 64 bits as it may exceed int32_t; 10 and 31 give 20.
            const auto mid = static_cast<int32_t>((static_cast<int64_t>(r.top) + r.bottom) / 2);
            if (j == 0) {
                append(r.right, mid);
            } else if (j == m - 1) {
                append(r.left, mid);
            } else {
                append(r.left, mid);
                append(r.right, mid);
            }
            path.count = n;
        }
    }
}

}  // namespace kelomira
