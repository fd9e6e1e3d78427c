/*
 * Checks the conversion between a camera position and a box in the panorama, each way and as a
 * round trip. The expected numbers fit a frame of 4800 by 1200 units, with 360 degrees of pan
 * across and the tilt range down, and a view of 800 by 450 units at zoom 1 that shrinks in
 * proportion to the zoom.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "services/Projection.h"

namespace kelomira::testing {
namespace {

using camera::BoxToPosition;
using camera::PanoramaBox;
using camera::PositionToBox;
using camera::PtzLimits;
using camera::PtzPosition;

void ExpectBox(const PanoramaBox& box, PanoramaBox expected) {
    EXPECT_EQ(box.left, expected.left);
    EXPECT_EQ(box.top, expected.top);
    EXPECT_EQ(box.right, expected.right);
    EXPECT_EQ(box.bottom, expected.bottom);
}

// Pan 180 and tilt 30 lie at 180 / 360 * 4800 = 2400 and (30 + 15) / 90 * 1200 = 600. At zoom 2
// the view is 225 high, so its edges 487.5 and 712.5 round to 488 and 713. Edges outside the frame
// are kept, not clipped.
TEST(CameraProjection, PositionsGiveTheDocumentedBoxes) {
    const PtzLimits limits;  // tilt -15 .. 75, so 1200 units span 90 degrees
    struct Case {
        const char* name;
        PtzPosition position;
        PanoramaBox box;
    } cases[] = {
        {"centre of the frame at zoom 1", {180, 30, 1}, {2000, 375, 2800, 825}},
        {"zoom 2 halves both sides", {180, 30, 2}, {2200, 488, 2600, 713}},
        {"top edge reaches over the frame", {90, -15, 1}, {800, -225, 1600, 225}},
        {"pan 0 reaches over the left edge", {0, 75, 4}, {-100, 1144, 100, 1256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectBox(PositionToBox(c.position, limits), c.box);
    }
}

// The zoom is the smaller of 800 / width and 450 / height, held between 1 and the limit: a box of
// 100 by 450 gives min(8, 1) = 1, one of 400 by 20 gives min(2, 22.5) = 2.
TEST(CameraProjection, BoxesGiveTheFittingPosition) {
    const PtzLimits limits;
    struct Case {
        const char* name;
        PanoramaBox box;
        PtzPosition position;
    } cases[] = {
        {"a field of view at zoom 1", {2000, 375, 2800, 825}, {180, 30, 1}},
        {"corners in reverse order", {2800, 825, 2000, 375}, {180, 30, 1}},
        {"a tall box: the height decides the zoom", {2350, 375, 2450, 825}, {180, 30, 1}},
        {"a wide box: the width decides the zoom", {2200, 590, 2600, 610}, {180, 30, 2}},
        {"an empty box: the closest zoom", {2400, 600, 2400, 600}, {180, 30, 30}},
        {"larger than the widest view", {0, 0, 4800, 1200}, {180, 30, 1}},
        {"centre left of the frame wraps the pan", {-500, 600, -100, 600}, {337.5, 30, 2}},
        {"centre below the frame clamps the tilt", {100, 1300, 300, 1500}, {15, 75, 2.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PtzPosition position = BoxToPosition(c.box, limits);
        EXPECT_NEAR(position.pan, c.position.pan, 1e-9);
        EXPECT_NEAR(position.tilt, c.position.tilt, 1e-9);
        EXPECT_NEAR(position.zoom, c.position.zoom, 1e-9);
    }
}

// The documented tolerance: the centre within half a unit (0.0375 degrees of pan and, with the default
// limits, of tilt), the zoom within one part in the box's shorter side (0.23 % at zoom 1, 6.7 % at zoom 30).
TEST(CameraProjection, PositionToBoxToPositionStaysWithinTheTolerance) {
    for (const PtzLimits limits : {PtzLimits{}, PtzLimits{-30, 90, 40}}) {
        // A step of 7.3 degrees is 97.33 units, so the edges fall at changing fractions of a unit.
        for (double pan = 0; pan < 360; pan += 7.3) {
            for (double tilt = limits.tiltMin; tilt <= limits.tiltMax; tilt += 4.1) {
                for (double zoom = 1; zoom <= limits.zoomMax; zoom *= 1.37) {
                    const PtzPosition position{pan, tilt, zoom};
                    const PanoramaBox box = PositionToBox(position, limits);
                    const PtzPosition back = BoxToPosition(box, limits);
                    // Rounding moves each edge by up to half a unit, so a side can be one unit
                    // off, which weighs most in the shorter one.
                    const double shorter = std::min(box.right - box.left, box.bottom - box.top);
                    SCOPED_TRACE(::testing::Message() << pan << ", " << tilt << ", " << zoom);
                    const double panError = std::abs(back.pan - pan);
                    // A pan that comes back across 0, say 359.98 for 0, is 0.02 degrees off, not
                    // 359.98.
                    EXPECT_LE(std::min(panError, 360 - panError), 0.5 * 360 / 4800 + 1e-9);
                    EXPECT_LE(std::abs(back.tilt - tilt),
                              0.5 * (limits.tiltMax - limits.tiltMin) / 1200 + 1e-9);
                    EXPECT_LE(std::abs(back.zoom - zoom) / zoom, 1 / shorter + 1e-9);
                    // Ends the test at the first position that fails, instead of reporting
                    // thousands.
                    ASSERT_FALSE(::testing::Test::HasFailure());
                }
            }
        }
    }
}

}  // namespace
}  // namespace kelomira::testing
