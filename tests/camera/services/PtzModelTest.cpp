#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "services/PtzModel.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using camera::CameraSetup;
using camera::PtzModel;
using camera::PtzPosition;
using TourCommand = PtzModel::TourCommand;

const PtzModel::TimePoint kT0{};

void ExpectPosition(const PtzPosition& actual, const PtzPosition& expected) {
    EXPECT_NEAR(actual.pan, expected.pan, 1e-6);
    EXPECT_NEAR(actual.tilt, expected.tilt, 1e-6);
    EXPECT_NEAR(actual.zoom, expected.zoom, 1e-6);
}

// Round numbers: pan and tilt 100 degrees a second, zoom 10 a second, a tour second of 100 ms; presets
// 1 (10, 0, 1), 2 (30, 0, 1), 3 (30, 20, 1); tour 0 visits 1 and 2 with dwells of 2 and 3 seconds, tour 1
// has no points.
CameraSetup TestSetup() {
    CameraSetup setup;
    setup.speeds = {100, 100, 10};
    setup.tourSecondMs = 100;
    setup.start = {0, 0, 1};
    setup.presets = {{1, "A", true, {10, 0, 1}}, {2, "B", true, {30, 0, 1}}, {3, "C", true, {30, 20, 1}}};
    setup.tours = {{"Two", true, {{0, 2, 7}, {1, 3, 7}}}, {"None", true, {}}};
    return setup;
}

TEST(CameraPtzModel, MovesTakeTheSlowestAxisTimeAndPanTheShortWay) {
    struct Case {
        const char* name;
        PtzPosition from;
        PtzPosition to;
        std::chrono::milliseconds length;
        PtzPosition halfway;
    } cases[] = {
        {"pan alone", {0, 0, 1}, {50, 0, 1}, 500ms, {25, 0, 1}},
        {"across 0 to the right", {350, 0, 1}, {10, 0, 1}, 200ms, {0, 0, 1}},
        {"across 0 to the left", {10, 0, 1}, {330, 0, 1}, 400ms, {350, 0, 1}},
        {"zoom is the slowest axis", {0, 0, 1}, {10, 10, 21}, 2000ms, {5, 5, 11}},
        {"target pan 360 is pan 0", {340, 0, 1}, {360, 0, 1}, 200ms, {350, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraSetup setup = TestSetup();
        setup.start = c.from;
        PtzModel model(setup, kT0);
        model.MoveTo(c.to, kT0);
        EXPECT_TRUE(model.StatusAt(kT0 + c.length / 2).moving);
        ExpectPosition(model.StatusAt(kT0 + c.length / 2).position, c.halfway);
        EXPECT_TRUE(model.StatusAt(kT0 + c.length - 1ms).moving);
        const PtzModel::Status arrived = model.StatusAt(kT0 + c.length);
        EXPECT_FALSE(arrived.moving);
        ExpectPosition(arrived.position, {std::fmod(c.to.pan, 360.0), c.to.tilt, c.to.zoom});
        EXPECT_EQ(model.Movement().action, "None");
    }
}

TEST(CameraPtzModel, TourVisitsItsPresetsInOrderDwellsAndRepeats) {
    PtzModel model(TestSetup(), kT0);
    ASSERT_EQ(model.StartTour(0, kT0), TourCommand::Done);
    EXPECT_EQ(model.Movement().action, "Tour");
    EXPECT_EQ(model.Movement().number, 0);
    // 0 -> A: 100 ms, dwell 200 ms; A -> B: 200 ms, dwell 300 ms; B -> A: 200 ms, dwell 200 ms; ...
    struct Step {
        std::chrono::milliseconds at;
        bool moving;
        PtzPosition position;
    } steps[] = {
        {50ms, true, {5, 0, 1}},
        {100ms, false, {10, 0, 1}},
        {299ms, false, {10, 0, 1}},
        {400ms, true, {20, 0, 1}},
        {500ms, false, {30, 0, 1}},
        {799ms, false, {30, 0, 1}},
        {900ms, true, {20, 0, 1}},
        {1000ms, false, {10, 0, 1}},
        {1300ms, true, {20, 0, 1}},
        // Long after: the same cycle of 900 ms, four rounds on.
        {4000ms, true, {20, 0, 1}},
        {4100ms, false, {30, 0, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at.count());
        const PtzModel::Status status = model.StatusAt(kT0 + step.at);
        EXPECT_EQ(status.moving, step.moving);
        ExpectPosition(status.position, step.position);
        EXPECT_EQ(model.Movement().action, "Tour");
    }
}

TEST(CameraPtzModel, CommandsSetTheMovementFunction) {
    PtzModel model(TestSetup(), kT0);
    ASSERT_TRUE(model.GotoPreset(3, kT0));
    EXPECT_EQ(model.Movement().action, "Preset");
    EXPECT_EQ(model.Movement().number, 2);
    ExpectPosition(model.StatusAt(kT0 + 1s).position, {30, 20, 1});
    EXPECT_EQ(model.Movement().action, "Preset") << "stays while the camera stands there";

    ASSERT_EQ(model.StartTour(0, kT0 + 1s), TourCommand::Done);
    EXPECT_EQ(model.StartTour(0, kT0 + 1100ms), TourCommand::Done) << "starting it again changes nothing";
    ExpectPosition(model.StatusAt(kT0 + 1100ms).position, {20, 10, 1});  // C -> A takes 200 ms
    EXPECT_EQ(model.StopTour(1, kT0 + 1100ms), TourCommand::Done) << "not the running tour";
    EXPECT_EQ(model.Movement().action, "Tour");

    // Stopping halts the camera where it is.
    ASSERT_EQ(model.StopTour(0, kT0 + 1150ms), TourCommand::Done);
    EXPECT_EQ(model.Movement().action, "None");
    const PtzModel::Status stopped = model.StatusAt(kT0 + 5s);
    EXPECT_FALSE(stopped.moving);
    ExpectPosition(stopped.position, {15, 5, 1});

    ASSERT_TRUE(model.GotoPreset(1, kT0 + 5s));
    model.MoveTo({90, 0, 1}, kT0 + 5s);
    EXPECT_EQ(model.Movement().action, "None");

    ASSERT_EQ(model.StartTour(0, kT0 + 10s), TourCommand::Done);
    model.MoveTo({90, 0, 1}, kT0 + 10s);
    EXPECT_EQ(model.Movement().action, "None");
    ExpectPosition(model.StatusAt(kT0 + 20s).position, {90, 0, 1});  // a move ends the tour
}

TEST(CameraPtzModel, RefusedCommandsChangeNothing) {
    CameraSetup setup = TestSetup();
    setup.movement = {"Scan", 2};
    PtzModel model(setup, kT0);
    model.MoveTo({50, 0, 1}, kT0);
    EXPECT_FALSE(model.GotoPreset(4, kT0 + 100ms));
    EXPECT_FALSE(model.GotoPreset(0, kT0 + 100ms));
    EXPECT_EQ(model.StartTour(1, kT0 + 100ms), TourCommand::TourWithoutPoints);
    EXPECT_EQ(model.StartTour(2, kT0 + 100ms), TourCommand::NoSuchTour);
    EXPECT_EQ(model.StartTour(-1, kT0 + 100ms), TourCommand::NoSuchTour);
    EXPECT_EQ(model.StopTour(2, kT0 + 100ms), TourCommand::NoSuchTour);
    EXPECT_EQ(model.Movement().action, "None");
    const PtzModel::Status status = model.StatusAt(kT0 + 250ms);
    EXPECT_TRUE(status.moving);
    ExpectPosition(status.position, {25, 0, 1});
}

TEST(CameraPtzModel, ScenarioMovementStaysUntilACommand) {
    CameraSetup setup = TestSetup();
    setup.movement = {"Scan", 2};
    PtzModel model(setup, kT0);
    model.StatusAt(kT0 + 1h);
    EXPECT_EQ(model.Movement().action, "Scan");
    EXPECT_EQ(model.Movement().number, 2);
    ASSERT_TRUE(model.GotoPreset(2, kT0 + 1h));
    EXPECT_EQ(model.Movement().action, "Preset");
    EXPECT_EQ(model.Movement().number, 1);
}

}  // namespace
}  // namespace kelomira::testing
