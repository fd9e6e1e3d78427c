#pragma once

// The tour records: PtzTourList comes from the codec; TourPathList is built here from the points' rectangles.
#include "QrxRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kelomira {

constexpr int kTourPathCapacity = 600;

// Points 2i and 2i + 1 form the i-th segment, in canvas pixels.
struct TourPath {
    int32_t count;
    float points[kTourPathCapacity][2];
};

struct TourPathList {
    int32_t count;
    TourPath paths[kTourCapacity];
};

static_assert(sizeof(TourPath) == 4804 && offsetof(TourPath, points) == 4);
static_assert(sizeof(TourPathList) == 38436 && offsetof(TourPathList, paths) == 4);

// Counts as the camera gave them, cut to the room the records have, so that walking them never leaves a
// record.
inline int ToursIn(const PtzTourList& list) {
    return std::clamp(list.count, 0, kTourCapacity);
}

inline int PointsIn(const PtzTourEntry& tour) {
    return std::clamp(tour.pointCount, 0, kTourPointCapacity);
}

inline int PresetsIn(const PointList& list) {
    return std::clamp(list.count, 0, kPointListCapacity);
}

inline int PathPointsIn(const TourPath& path) {
    return std::clamp(path.count, 0, kTourPathCapacity);
}

}  // namespace kelomira
