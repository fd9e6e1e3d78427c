// The bridge's arithmetic: the position mapping, the sweep's grid and the feathered composition.
#include <gtest/gtest.h>

#include <cmath>

#include "JpegTestEncode.h"
#include "bridge/JpegDecoder.h"
#include "bridge/PanoramaComposer.h"
#include "bridge/SweepGrid.h"
#include "onvif/PositionMapping.h"
#include "panorama/JpegEncoder.h"
#include "panorama/PanoramaPicture.h"

namespace kelomira::testing {
namespace {

using camera::PtzPosition;
using camera::bridge::PictureSize;
using camera::onvif::AxisMapping;
using camera::onvif::GenericPosition;
using camera::onvif::PositionMapping;

// Each axis is given as the camera's low and high value followed by our units at those two ends.
// Pan is the special case: the camera's degrees run from -170 to 170 while ours run round the
// circle from 0, so -0.5 gives -85, which we call 275.
TEST(PositionMapping, MapsEachAxisLinearlyBetweenTheCamerasRangeAndOurUnits) {
    PositionMapping mapping;
    mapping.pan = {-1, 1, -170, 170};  // a camera that cannot turn all the way round
    // Runs downwards: the camera's low end is our 90. For 0.25, three quarters of the way along,
    // that gives 90 - 0.75 * 100 = 15.
    mapping.tilt = {-0.5, 0.5, 90, -10};
    mapping.zoom = {0, 1, 1, 20};
    struct Case {
        const char* name;
        GenericPosition generic;
        PtzPosition ours;
    } cases[] = {
        {"the low ends", {-1, -0.5, 0}, {190, 90, 1}},
        {"the high ends", {1, 0.5, 1}, {170, -10, 20}},
        {"the middle", {0, 0, 0.5}, {0, 40, 10.5}},
        {"left of the middle", {-0.5, 0.25, 0.25}, {275, 15, 5.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<PtzPosition> ours = mapping.ToOurs(c.generic);
        ASSERT_TRUE(ours);
        EXPECT_NEAR(ours->pan, c.ours.pan, 1e-9);
        EXPECT_NEAR(ours->tilt, c.ours.tilt, 1e-9);
        EXPECT_NEAR(ours->zoom, c.ours.zoom, 1e-9);
        // Our pan of 275 is -85 for this camera: back where it came from.
        const GenericPosition back = mapping.ToGeneric(*ours);
        // The way back has to recognise 190 as -170 before it scales, since 190 itself lies
        // outside the camera's range.
        EXPECT_NEAR(back.x, c.generic.x, 1e-9);
        EXPECT_NEAR(back.y, c.generic.y, 1e-9);
        EXPECT_NEAR(back.zoom, c.generic.zoom, 1e-9);
    }
    // A position outside the range gives no result rather than being moved to the nearest end.
    EXPECT_FALSE(mapping.ToOurs({1.01, 0, 0})) << "outside the declared pan range";
    EXPECT_FALSE(mapping.ToOurs({0, -0.6, 0}));
    EXPECT_FALSE(mapping.ToOurs({0, 0, -0.1}));
    EXPECT_TRUE(mapping.ToOurs({1 + 1e-9, 0, 0})) << "a rounded last digit is no fault";

    const camera::PtzLimits limits = mapping.Limits();
    // Limits puts the ends in order: tilt was declared as 90 to -10, yet the minimum comes out as
    // -10.
    EXPECT_EQ(limits.tiltMin, -10);
    EXPECT_EQ(limits.tiltMax, 90);
    EXPECT_EQ(limits.zoomMax, 20);
}

TEST(SweepGrid, CoversThePanAndTiltRangesWithOverlappingViews) {
    // At zoom 1 a view is 60 by 33.75 degrees: 8 columns round the circle, 4 rows down 90 degrees of tilt,
    // for pictures without text to leave out.
    const PositionMapping mapping;
    camera::bridge::SweepSettings whole;
    whole.textCorners = camera::bridge::TextCorners::None();
    const std::vector<PtzPosition> grid = camera::bridge::SweepGrid(mapping, whole);
    // Columns are 45 degrees apart, so 60 degree views overlap by 15. The row centres run from
    // 1.875 to 58.125, 18.75 apart, which leaves 15 degrees of overlap there too.
    ASSERT_EQ(grid.size(), 32u);
    EXPECT_NEAR(grid[0].pan, 22.5, 1e-9);
    // Pan advances first: the first eight positions belong to the top row.
    EXPECT_NEAR(grid[1].pan, 67.5, 1e-9);
    EXPECT_NEAR(grid[7].pan, 337.5, 1e-9);
    EXPECT_NEAR(grid[0].tilt, -15 + 33.75 / 2, 1e-9) << "the top row's view reaches the top edge";
    EXPECT_NEAR(grid[31].tilt, 75 - 33.75 / 2, 1e-9) << "the bottom row's the bottom edge";
    for (const PtzPosition& position : grid) {
        EXPECT_EQ(position.zoom, 1) << "at the widest zoom";
    }

    // Part of a circle, at a widest zoom of 2, and a grid given in the settings.
    PositionMapping partial;
    partial.pan = {-1, 1, -90, 90};
    partial.zoom = {0, 1, 2, 10};
    const std::vector<PtzPosition> narrow = camera::bridge::SweepGrid(partial, whole);
    ASSERT_FALSE(narrow.empty());
    // At zoom 2 a view is 30 degrees wide, so its centre lies 15 inside the range's end at -90:
    // -75, which is 285 in our units. Centring on the end itself would spend half the view outside
    // the range.
    EXPECT_NEAR(narrow.front().pan, 360 - 90 + 15, 1e-9) << "the first view starts at the range's end";
    // The widest zoom is the low end of the camera's own range, which need not be 1.
    EXPECT_EQ(narrow.front().zoom, 2);
    camera::bridge::SweepSettings fixed;
    fixed.columns = 3;
    fixed.rows = 1;
    const std::vector<PtzPosition> given = camera::bridge::SweepGrid(mapping, fixed);
    ASSERT_EQ(given.size(), 3u);
    // With a single row there are no two edges to reach, so it takes the middle of -15 to 75.
    EXPECT_NEAR(given[0].tilt, 30, 1e-9) << "one row in the middle";
}

TEST(PanoramaComposer, FeathersOverlapsAndWrapsAcrossPanZero) {
    camera::RgbImage red(40, 20);
    red.FillRect(0, 0, 40, 20, {200, 0, 0});
    camera::RgbImage blue(40, 20);
    blue.FillRect(0, 0, 40, 20, {0, 0, 200});
    camera::bridge::PanoramaComposer composer(480, 120);  // ten frame units a pixel
    // Areas are left, top, right, bottom in frame units. Red covers pixels 100 to 200 and blue 150
    // to 250, so they share 150 to 200.
    composer.Add(red, {1000, 0, 2000, 1200});
    composer.Add(blue, {1500, 0, 2500, 1200});
    // 4400 to 5200 is 440 to 520 in pixels; the 40 beyond the width of 480 belong at 0 to 40.
    composer.Add(blue, {4400, 0, 5200, 1200});  // over the right edge, on at the left
    const camera::RgbImage picture = composer.Compose();
    // Three bytes a pixel in the order red, green, blue, so index 0 is red and 2 is blue; row 60
    // is the middle of the picture.
    const auto at = [&](int x) { return picture.Row(60) + x * 3; };

    EXPECT_EQ(at(120)[0], 200) << "red alone";
    EXPECT_EQ(at(220)[2], 200) << "blue alone";
    // Across the overlap red gives way to blue smoothly, with no step.
    int previousBlue = -1;
    // Stays a pixel inside the overlap at both ends. Starting from -1, the first pixel must have
    // blue below 39, so the blend has to begin close to pure red.
    for (int x = 151; x < 199; ++x) {
        EXPECT_GE(int(at(x)[2]), previousBlue) << x;
        // Blue climbs from about 0 to 200 over some 50 pixels, around 4 a pixel on average; 40
        // leaves room for a curved blend but not for a hard edge.
        EXPECT_LT(std::abs(int(at(x)[2]) - previousBlue), 40) << "a seam at " << x;
        previousBlue = at(x)[2];
    }
    EXPECT_EQ(at(50)[0], 128) << "uncovered stays grey";
    EXPECT_EQ(at(470)[2], 200) << "the right edge";
    EXPECT_EQ(at(20)[2], 200) << "what reached over it, at the left";
}

TEST(SnapshotDecoding, APictureCutShortIsNoPictureToComposeAndAStopAbandonsTheDecode) {
    camera::RgbImage scene(320, 180);
    for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x)
            scene.Set(x, y, {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 90});
    const std::optional<std::string> jpeg = camera::EncodeJpeg(scene, 90);
    ASSERT_TRUE(jpeg);
    std::string error;
    // Shows that the same bytes decode when complete, so the refusals below come from the stop and
    // from the cut.
    const std::optional<camera::RgbImage> whole = camera::bridge::DecodeJpeg(*jpeg, std::nullopt, &error);
    ASSERT_TRUE(whole) << error;
    EXPECT_EQ(whole->Width(), 320);

    // A stop abandons the decode: the sweep's stop does not wait for a picture it no longer needs.
    camera::bridge::StopSignal stop;
    // Raised before the call, so the decoder has to look at the signal itself; nothing else
    // interrupts it.
    stop.Raise();
    error.clear();
    EXPECT_FALSE(camera::bridge::DecodeJpeg(*jpeg, std::nullopt, &error, &stop));
    EXPECT_NE(error.find("stopped"), std::string::npos) << error;

    // Cut at a third and at nine tenths. Even when most of the data is there, the result must be
    // none with a reason, as a partly filled picture would end up in the panorama.
    for (const std::size_t kept : {jpeg->size() / 3, jpeg->size() * 9 / 10}) {
        SCOPED_TRACE(kept);
        error.clear();
        EXPECT_FALSE(
            camera::bridge::DecodeJpeg(std::string_view(*jpeg).substr(0, kept), std::nullopt, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(SnapshotDecoding, DecodesAtTheSmallestEighthThatCoversTheSizeAsked) {
    // The rows below hold references to these two strings, so both must outlive the table.
    const std::string snapshot = EncodeTestJpeg({640, 360});
    const std::string huge = EncodeTestJpeg({8192, 8192});
    const struct {
        const char* name;
        const std::string& jpeg;
        // Both sides must be covered by one scale. For 640 x 360, five eighths is 400 x 225;
        // asking for 401 across or 226 down needs six, 480 x 270. One eighth is the smallest,
        // hence 1024 for 8192, and the full size is the largest, so asking for 2000 still gives
        // 640.
        std::optional<PictureSize> atLeast;
        int width;
        int height;
    } rows[] = {
        {"nothing asked", snapshot, std::nullopt, 640, 360},
        {"five eighths exactly", snapshot, PictureSize{400, 225}, 400, 225},
        {"a pixel more across", snapshot, PictureSize{401, 1}, 480, 270},
        {"a pixel more down", snapshot, PictureSize{1, 226}, 480, 270},
        {"a pixel", snapshot, PictureSize{1, 1}, 80, 45},
        {"more than there is", snapshot, PictureSize{2000, 100}, 640, 360},
        {"8192 x 8192 for the panorama's 400 x 225", huge, PictureSize{400, 225}, 1024, 1024},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        const std::optional<camera::RgbImage> picture =
            camera::bridge::DecodeJpeg(row.jpeg, row.atLeast, &error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->Width(), row.width);
        EXPECT_EQ(picture->Height(), row.height);
    }
}

TEST(SnapshotDecoding, APictureAtTheSizeItSpansComposesAsAtFullSize) {
    const camera::PtzLimits limits;
    const camera::FrameArea area = camera::FieldOfView({90, 30, 1}, limits);
    const std::optional<std::string> jpeg =
        camera::EncodeJpeg(camera::RenderPanoramaWindow(1280, 720, area, 2400, 600, limits, {}), 90);
    ASSERT_TRUE(jpeg);
    camera::bridge::PanoramaComposer full(2400, 600);
    camera::bridge::PanoramaComposer spanned(2400, 600);
    // The view is 60 of 360 degrees across 2400 pixels, so 400, and 33.75 of 90 degrees over 600
    // pixels, so 225.
    const PictureSize size = spanned.PixelsSpanned(area);
    EXPECT_EQ(size.width, 400);
    EXPECT_EQ(size.height, 225);
    std::string error;
    const std::optional<camera::RgbImage> whole = camera::bridge::DecodeJpeg(*jpeg, std::nullopt, &error);
    const std::optional<camera::RgbImage> scaled = camera::bridge::DecodeJpeg(*jpeg, size, &error);
    ASSERT_TRUE(whole && scaled) << error;
    EXPECT_EQ(scaled->Width(), 480) << "six eighths of 1280 is the first to cover 400";
    // A composer for each decode, so that the two results can be compared pixel by pixel.
    full.Add(*whole, area);
    spanned.Add(*scaled, area);
    const camera::RgbImage expected = full.Compose();
    const camera::RgbImage composed = spanned.Compose();
    double difference = 0;
    for (int y = 0; y < 600; ++y) {
        // Counts bytes, three to a pixel, so each colour channel is compared on its own.
        for (int x = 0; x < 2400 * 3; ++x) {
            difference += std::abs(int(composed.Row(y)[x]) - int(expected.Row(y)[x]));
        }
    }
    // Divided by the covered area alone. Outside it both pictures are the same grey and add
    // nothing, and dividing by the whole 2400 x 600 would make the average 16 times smaller and
    // hide a real difference.
    EXPECT_LT(difference / (400.0 * 225 * 3), 1.0) << "on average over the pixels the picture covers";
}

TEST(SnapshotDecoding, AProgressivePictureDecodesOnlyWithinTheWorkingMemoryBound) {
    // A picture in several scans keeps its coefficients whole: about 2 bytes a pixel per component.
    const struct {
        const char* name;
        // Width, height, then progressive and without chroma subsampling. The first row takes 4096
        // * 2160 * 3 * 2 bytes, about 51 MiB; in the second, 4:2:0 halves the three components to
        // 1.5, giving 8192 * 4096 * 1.5 * 2, or 96 MiB. The bound of 64 MiB lies between them.
        TestJpegShape shape;
        bool decodes;
    } rows[] = {
        {"a camera's largest: 4096 x 2160 progressive without chroma subsampling (51 MiB)",
         {4096, 2160, true, true},
         true},
        {"8192 x 4096 progressive at 4:2:0 (96 MiB)", {8192, 4096, true}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        // Asking for a small size does not help a progressive picture, whose coefficients are held
        // in full whatever the output. The bound is not on pixels either: the 8192 x 8192 picture
        // in the test of the eighths decodes.
        const std::optional<camera::RgbImage> picture =
            camera::bridge::DecodeJpeg(EncodeTestJpeg(row.shape), PictureSize{400, 225}, &error);
        EXPECT_EQ(picture.has_value(), row.decodes) << error;
        // The error is set exactly when there is no picture, so a caller can go by either.
        EXPECT_EQ(error.empty(), row.decodes) << error;
        if (!row.decodes) {
            // Compares the whole text, so rewording the message or changing the bound in the
            // decoder has to be matched here.
            EXPECT_EQ(error, "the picture needs more than 64 MiB to decode");
        }
    }
}

}  // namespace
}  // namespace kelomira::testing
