// The corners of the camera's pictures that the sweep leaves out for their text: the grid's overlap fills
// them in, and the settings file names them.
#include <gtest/gtest.h>

#include "bridge/BridgeSettings.h"
#include "bridge/PanoramaComposer.h"
#include "bridge/SweepGrid.h"
#include "onvif/PositionMapping.h"

namespace kelomira::testing {
namespace {

using camera::bridge::BridgeSettings;
using camera::bridge::SweepSettings;
using camera::bridge::TextCorners;
using camera::onvif::PositionMapping;
using nlohmann::json;

// Pixels no picture of the sweep gives to the panorama, each picture a plain one without its text corners.
int Holes(const PositionMapping& mapping, const SweepSettings& sweep) {
    // The sweep's pictures are drawn 64 by 36 and the panorama below 480 by 120. The size is small
    // because the test only asks which places are covered, not what they show.
    camera::RgbImage plain(64, 36);
    plain.FillRect(0, 0, 64, 36, {200, 0, 0});
    // The composer is given the same corners the grid is planned from. Were the two to differ, the
    // holes counted would say nothing about the grid.
    camera::bridge::PanoramaComposer composer(480, 120, sweep.textCorners);
    for (const camera::PtzPosition& position : camera::bridge::SweepGrid(mapping, sweep)) {
        composer.Add(plain, camera::FieldOfView(position, mapping.Limits()));
    }
    const camera::RgbImage panorama = composer.Compose();
    int holes = 0;
    for (int y = 0; y < panorama.Height(); ++y) {
        for (int x = 0; x < panorama.Width(); ++x) {
            // A pixel takes three bytes in a row, so x * 3 is its red one. Only an exact 200
            // counts as covered: whatever else the composer leaves there adds one hole.
            holes += panorama.Row(y)[x * 3] != 200;
        }
    }
    return holes;
}

TEST(SweepTextCorners, TheGridChosenOverlapsEnoughToFillTheCornersLeftOut) {
    PositionMapping zoomedIn;
    zoomedIn.zoom = {0, 1, 2, 30};
    SweepSettings fourCorners;
    fourCorners.textCorners.topRight = {0.2, 0.3};
    SweepSettings oldGrid;  // a quarter's overlap is too little for the default corners
    // 8 by 4 makes 32 pictures where the default grid has 56. This row expects holes, so it also
    // proves that Holes can find them; a count stuck at 0 would pass the other three.
    oldGrid.columns = 8;
    oldGrid.rows = 4;
    const struct {
        const char* name;
        PositionMapping mapping;
        SweepSettings sweep;
        bool holes;
    } rows[] = {
        {"the defaults", {}, {}, false},
        {"a widest zoom of 2", zoomedIn, {}, false},
        {"all four corners", {}, fourCorners, false},
        {"the grid of 8 by 4 given", {}, oldGrid, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Holes(row.mapping, row.sweep) > 0, row.holes);
    }
    EXPECT_EQ(camera::bridge::SweepGrid({}, {}).size(), 14u * 4u) << "the default grid";
}

TEST(SweepTextCorners, TheSettingsFileNamesTheCornersLeftOut) {
    std::string error;
    // A corner of [0, 0] is accepted, since 0 is the low end of the range: that is how the file
    // leaves nothing out at a corner.
    std::optional<BridgeSettings> settings = BridgeSettings::Parse(
        json::parse(R"({"sweep": {"textCorners": {"topRight": [0.3, 0.1], "bottomLeft": [0, 0]}}})"), &error);
    ASSERT_TRUE(settings) << error;
    const TextCorners& corners = settings->sweep.textCorners;
    // Comparing doubles exactly works here because 0.3 in the file and 0.3 in the code round to
    // the same value.
    EXPECT_EQ(corners.topRight.width, 0.3);
    EXPECT_EQ(corners.topRight.height, 0.1);
    EXPECT_EQ(corners.topLeft.width, 0) << "the corners not named are kept";
    EXPECT_EQ(corners.bottomRight.width, 0);

    // The fourth text has two corners that each pass alone at the limit of 0.5. Side by side they
    // span 0.5 + 0.5 = 1 of the width, above three quarters, so the pair is refused.
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {R"({"sweep": {"textCorners": {"middle": [0.1, 0.1]}}})", "middle"},
        {R"({"sweep": {"textCorners": {"topLeft": [0.6, 0.1]}}})",
         "sweep.textCorners.topLeft: must be two shares of the picture from 0 to 0.5"},
        {R"({"sweep": {"textCorners": {"topLeft": [0.1]}}})", "sweep.textCorners.topLeft"},
        {R"({"sweep": {"textCorners": {"topLeft": [0.5, 0.1], "topRight": [0.5, 0.1]}}})",
         "sweep.textCorners: leave out more than three quarters"},
        {R"({"sweep": {"textCorners": [0.1, 0.1]}})", "sweep.textCorners"},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.text);
        // The string is shared by the rows. Without clearing it, a message left by the row before
        // could satisfy the search below.
        error.clear();
        EXPECT_FALSE(BridgeSettings::Parse(json::parse(row.text), &error));
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace kelomira::testing
