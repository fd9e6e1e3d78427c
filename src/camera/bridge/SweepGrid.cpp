#include "bridge/SweepGrid.h"

#include <algorithm>
#include <cmath>

#include "services/Projection.h"

namespace kelomira::camera::bridge {

namespace {

// Neighbouring pictures share at least this part of their width or height.
constexpr double kOverlap = 0.25;
// And this much more than the text corners leave out of a row or column, to feather across.
constexpr double kOverlapPastCorners = 0.05;

// count centres that cover [first, last] with pictures of the given extent, sharing overlap of it.
std::vector<double> Spread(double first, double last, double extent, double overlap, int count, bool circle) {
    const double span = last - first;
    if (count <= 0) {
        const double step = extent * (1 - overlap);
        count = circle ? static_cast<int>(std::ceil(span / step))
                       : (span <= extent ? 1 : static_cast<int>(std::ceil((span - extent) / step)) + 1);
        count = std::max(count, 1);
    }
    std::vector<double> centres;
    for (int i = 0; i < count; ++i) {
        if (circle) {
            centres.push_back(first + (i + 0.5) * span / count);
        } else if (count == 1 || span <= extent) {
            centres.push_back(first + span / 2);
        } else {
            centres.push_back(first + extent / 2 + i * (span - extent) / (count - 1));
        }
    }
    return centres;
}

}  // namespace

std::vector<PtzPosition> SweepGrid(const onvif::PositionMapping& mapping, const SweepSettings& settings) {
    const double widest = std::max(1.0, std::min(mapping.zoom.oursAtLow, mapping.zoom.oursAtHigh));
    const double width = projection::kHorizontalFieldOfView / widest;
    const double height = projection::kVerticalFieldOfView / widest;
    const double panFirst = std::min(mapping.pan.oursAtLow, mapping.pan.oursAtHigh);
    const double panLast = std::max(mapping.pan.oursAtLow, mapping.pan.oursAtHigh);
    const bool circle = panLast - panFirst >= 360 - 1e-9;
    const PtzLimits limits = mapping.Limits();
    // Along a row, a neighbour fills in what the text corners leave out of a picture; down a column (at the
    // ends of a pan range short of the circle), the one above or below.
    const double across = std::max(kOverlap, settings.textCorners.WidestAcross() + kOverlapPastCorners);
    const double down = std::max(kOverlap, settings.textCorners.TallestDown() + kOverlapPastCorners);
    const std::vector<double> pans =
        Spread(panFirst, circle ? panFirst + 360 : panLast, width, across, settings.columns, circle);
    const std::vector<double> tilts =
        Spread(limits.tiltMin, limits.tiltMax, height, down, settings.rows, false);
    std::vector<PtzPosition> grid;
    for (double tilt : tilts) {
        for (double pan : pans) {
            grid.push_back({WrapPan(pan), tilt, widest});
        }
    }
    return grid;
}

}  // namespace kelomira::camera::bridge
