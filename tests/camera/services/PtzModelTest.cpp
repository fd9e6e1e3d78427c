/*
 * Drives the PTZ model through time without waiting: commands and status queries are handed a time
 * point, so a test asks for the state at kT0 plus an offset. Absolute moves, continuous moves,
 * preset calls and tours replace one another, and the tests check what that does to the position,
 * the moving flag and the movement record. Within a test the time points never go backwards. The
 * last test checks the rule for preset names on its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "services/PresetName.h"
#include "services/PtzModel.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using camera::CameraSetup;
using camera::PtzModel;
using camera::PtzPosition;
using camera::PtzVelocity;
using PresetCommand = PtzModel::PresetCommand;
using TourCommand = PtzModel::TourCommand;

// A fixed origin, so that no result depends on when the test runs.
const PtzModel::TimePoint kT0{};

// Pan is compared as a plain number, without wrapping, so an expected pan has to be written as the
// model reports it: 0, not 360.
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
    // The first number of a tour point counts presets from 0, so 0 leads to preset 1 here. The
    // second is the dwell in tour seconds: 2 of them make 200 ms.
    setup.tours = {{"Two", true, {{0, 2, 7}, {1, 3, 7}}}, {"None", true, {}}};
    return setup;
}

// A move lasts as long as its slowest axis needs, and the axes arrive together. In the zoom case
// pan and tilt could be there after 100 ms, but 20 steps of zoom at 10 a second take 2 s, so
// half-way pan is only at 5. From 10 to 330 pan goes 40 degrees back across 0 rather than 320
// forward.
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
        // The end is exact to the millisecond: one before it the camera moves, and at the moment
        // of arrival it already counts as standing.
        EXPECT_TRUE(model.StatusAt(kT0 + c.length - 1ms).moving);
        const PtzModel::Status arrived = model.StatusAt(kT0 + c.length);
        EXPECT_FALSE(arrived.moving);
        // fmod turns the target pan 360 into the 0 that the model reports; the other targets pass
        // through it unchanged.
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
    // The step at 4000 ms jumps over many stops that no query saw, so the model has to work out
    // where the tour is by then. After the first 100 ms to A, 3900 ms are four cycles of 900 ms
    // and 300 ms more: 200 ms of dwell at A and half of the 200 ms way to B, which is pan 20.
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
    // The movement record counts presets from 0, so preset 3 shows as 2.
    EXPECT_EQ(model.Movement().number, 2);
    ExpectPosition(model.StatusAt(kT0 + 1s).position, {30, 20, 1});
    EXPECT_EQ(model.Movement().action, "Preset") << "stays while the camera stands there";

    ASSERT_EQ(model.StartTour(0, kT0 + 1s), TourCommand::Done);
    EXPECT_EQ(model.StartTour(0, kT0 + 1100ms), TourCommand::Done) << "starting it again changes nothing";
    ExpectPosition(model.StatusAt(kT0 + 1100ms).position, {20, 10, 1});  // C -> A takes 200 ms
    // Stopping a tour that exists but does not run is accepted and leaves the running one alone.
    // Only a number without a tour is refused, as the next test shows.
    EXPECT_EQ(model.StopTour(1, kT0 + 1100ms), TourCommand::Done) << "not the running tour";
    EXPECT_EQ(model.Movement().action, "Tour");

    // Stopping halts the camera where it is.
    ASSERT_EQ(model.StopTour(0, kT0 + 1150ms), TourCommand::Done);
    EXPECT_EQ(model.Movement().action, "None");
    // The stop came 150 ms into the 200 ms from (30, 20) to (10, 0), so three quarters of the way
    // were done: (15, 5). The query at 5 s shows that nothing moved afterwards.
    const PtzModel::Status stopped = model.StatusAt(kT0 + 5s);
    EXPECT_FALSE(stopped.moving);
    ExpectPosition(stopped.position, {15, 5, 1});

    ASSERT_TRUE(model.GotoPreset(1, kT0 + 5s));
    // The move has the same time point as the preset call and still replaces it, since the later
    // call counts.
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
    // Tour 1 exists but has no points, which is told apart from a number outside the list, -1
    // included.
    EXPECT_EQ(model.StartTour(1, kT0 + 100ms), TourCommand::TourWithoutPoints);
    EXPECT_EQ(model.StartTour(2, kT0 + 100ms), TourCommand::NoSuchTour);
    EXPECT_EQ(model.StartTour(-1, kT0 + 100ms), TourCommand::NoSuchTour);
    EXPECT_EQ(model.StopTour(2, kT0 + 100ms), TourCommand::NoSuchTour);
    // None comes from the MoveTo above, which replaced the scenario's Scan. A refused preset call
    // or tour that had left its mark would show here.
    EXPECT_EQ(model.Movement().action, "None");
    const PtzModel::Status status = model.StatusAt(kT0 + 250ms);
    EXPECT_TRUE(status.moving);
    // 50 degrees take 500 ms, so pan 25 at 250 ms means that the refused commands neither halted
    // nor restarted the move.
    ExpectPosition(status.position, {25, 0, 1});
}

TEST(CameraPtzModel, ScenarioMovementStaysUntilACommand) {
    CameraSetup setup = TestSetup();
    setup.movement = {"Scan", 2};
    PtzModel model(setup, kT0);
    // Time alone does not clear the movement given by the scenario, not even an hour of it.
    model.StatusAt(kT0 + 1h);
    EXPECT_EQ(model.Movement().action, "Scan");
    EXPECT_EQ(model.Movement().number, 2);
    ASSERT_TRUE(model.GotoPreset(2, kT0 + 1h));
    EXPECT_EQ(model.Movement().action, "Preset");
    EXPECT_EQ(model.Movement().number, 1);
}

TEST(CameraPtzModel, ContinuousMoveTurnsUntilItsTimeOut) {
    PtzModel model(TestSetup(), kT0);
    model.MoveContinuously({20, 10, 1}, 1s, kT0);
    EXPECT_EQ(model.Movement().action, "None");
    const PtzModel::Status halfway = model.StatusAt(kT0 + 500ms);
    EXPECT_TRUE(halfway.moving);
    ExpectPosition(halfway.position, {10, 5, 1.5});
    EXPECT_TRUE(model.StatusAt(kT0 + 999ms).moving);
    // One second at 20, 10 and 1 a second leads to (20, 10, 2), and a query long after the
    // time-out finds the same place.
    for (auto after : {1000ms, 5000ms}) {
        const PtzModel::Status stopped = model.StatusAt(kT0 + after);
        EXPECT_FALSE(stopped.moving);
        ExpectPosition(stopped.position, {20, 10, 2});
    }
    // Sent again before the time-out, it turns on from where the camera is.
    model.MoveContinuously({20, 0, 0}, 300ms, kT0 + 5s);
    // The second call finds pan at 20 + 4 = 24 and brings 300 ms of its own, which add 6 degrees:
    // the camera stops at 5500 ms and pan 30. The first time-out, due at 5300 ms, no longer
    // counts.
    model.MoveContinuously({20, 0, 0}, 300ms, kT0 + 5200ms);
    EXPECT_TRUE(model.StatusAt(kT0 + 5499ms).moving);
    ExpectPosition(model.StatusAt(kT0 + 6s).position, {30, 10, 2});
}

TEST(CameraPtzModel, ContinuousMoveEndsByAStopOrAnotherCommand) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to a plain function pointer. One of them
        // can use ASSERT_TRUE because it returns void.
        void (*command)(PtzModel&, PtzModel::TimePoint);
        bool moving;  // at 600 ms
        PtzPosition position;
    } cases[] = {
        {"stop", [](PtzModel& m, PtzModel::TimePoint t) { m.Halt(t); }, false, {2, 0, 1}},
        {"all speeds zero",
         [](PtzModel& m, PtzModel::TimePoint t) {
             // Three zero speeds act as a stop: the camera counts as standing although the second
             // has not run out.
             m.MoveContinuously({0, 0, 0}, 1s, t);
         },
         false,
         {2, 0, 1}},
        {"new speeds, across pan 0",
         [](PtzModel& m, PtzModel::TimePoint t) {
             m.MoveContinuously({-10, 0, 0}, 1s, t);
         },
         true,
         {357, 0, 1}},
        {"absolute move",
         [](PtzModel& m, PtzModel::TimePoint t) {
             m.MoveTo({30, 0, 1}, t);
         },
         false,
         {30, 0, 1}},
        {"preset call",
         [](PtzModel& m, PtzModel::TimePoint t) { ASSERT_TRUE(m.GotoPreset(1, t)); },
         false,
         {10, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtzModel model(TestSetup(), kT0);
        // 100 ms at 20 a second put pan at 2 when the command comes. With -10 a second the
        // remaining 500 ms lead to 2 - 5 = -3, reported as 357. The absolute move and the preset
        // call run at the camera's own 100 a second, need 280 ms and 80 ms, and are over by 600
        // ms.
        model.MoveContinuously({20, 0, 0}, 1s, kT0);
        c.command(model, kT0 + 100ms);
        const PtzModel::Status status = model.StatusAt(kT0 + 600ms);
        EXPECT_EQ(status.moving, c.moving);
        ExpectPosition(status.position, c.position);
    }
}

TEST(CameraPtzModel, ContinuousMoveWrapsPanAndStopsTiltAndZoomAtTheirLimits) {
    struct Case {
        const char* name;
        PtzPosition start;
        PtzVelocity speed;
        std::chrono::milliseconds at;
        bool moving;
        PtzPosition position;
    } cases[] = {
        {"pan wraps forward", {350, 0, 1}, {100, 0, 0}, 200ms, true, {10, 0, 1}},
        {"pan wraps backward", {10, 0, 1}, {-100, 0, 0}, 200ms, true, {350, 0, 1}},
        {"tilt and zoom held at the top while pan turns",
         {0, 70, 29},
         {10, 100, 10},
         500ms,
         true,
         {5, 75, 30}},
        {"tilt on its way to the top", {0, 70, 1}, {0, 100, 0}, 40ms, true, {0, 74, 1}},
        {"tilt alone at the top stands", {0, 70, 1}, {0, 100, 0}, 50ms, false, {0, 75, 1}},
        {"tilt and zoom alone at the bottom stand", {0, -10, 2}, {0, -100, -10}, 200ms, false, {0, -15, 1}},
        {"speeds beyond the camera's own are clamped",
         {0, 0, 1},
         {1000, -1000, 1000},
         100ms,
         true,
         {10, -10, 2}},
    };
    // An axis at its limit is held there while the others go on, and the camera counts as moving
    // as long as one still turns. Tilt alone goes from 70 to 75 in 50 ms and then stands, long
    // before the time-out of 1 s. Clamped speeds keep their sign: -1000 becomes -100, so 100 ms
    // give tilt -10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraSetup setup = TestSetup();
        setup.start = c.start;
        PtzModel model(setup, kT0);
        model.MoveContinuously(c.speed, 1s, kT0);
        const PtzModel::Status status = model.StatusAt(kT0 + c.at);
        EXPECT_EQ(status.moving, c.moving);
        ExpectPosition(status.position, c.position);
    }
}

TEST(CameraPtzModel, ContinuousMoveEndsARunningTour) {
    PtzModel model(TestSetup(), kT0);
    ASSERT_EQ(model.StartTour(0, kT0), TourCommand::Done);
    model.MoveContinuously({0, 10, 0}, 100ms, kT0 + 50ms);  // pan 5 on the way to preset 1
    EXPECT_FALSE(model.RunningTourId());
    EXPECT_EQ(model.Movement().action, "None");
    EXPECT_EQ(model.Movement().number, 0);
    // A tour still running would have moved the camera by now. Pan stays at the 5 where the tour
    // was cut off, and tilt has gained 10 * 0.1 = 1 degree.
    const PtzModel::Status status = model.StatusAt(kT0 + 5s);
    EXPECT_FALSE(status.moving);
    ExpectPosition(status.position, {5, 1, 1});
}

// Lists the numbers as they are stored, without sorting, so that a comparison checks the order as
// well.
std::vector<int32_t> Numbers(const PtzModel& model) {
    std::vector<int32_t> numbers;
    for (const camera::Preset& preset : model.Setup().presets) {
        numbers.push_back(preset.number);
    }
    return numbers;
}

TEST(CameraPtzModel, PresetsAreSavedRenamedAndDeletedByNumber) {
    CameraSetup setup = TestSetup();
    // Preset 2 starts disabled so that saving over it can show that the flag is kept, while a new
    // preset comes enabled.
    setup.presets[1].enabled = false;
    PtzModel model(setup, kT0);
    model.MoveTo({50, 0, 1}, kT0);

    // Numbers keep their order; a new preset takes the position of the moment, here half-way.
    ASSERT_EQ(model.SavePreset(7, "G", kT0 + 250ms), PresetCommand::Done);
    ASSERT_EQ(model.SavePreset(5, "E", kT0 + 500ms), PresetCommand::Done);
    EXPECT_EQ(Numbers(model), (std::vector<int32_t>{1, 2, 3, 5, 7}));
    // This refers into the model's setup, so it is read before the next command changes the
    // presets.
    const camera::Preset& g = *model.Setup().FindPreset(7);
    EXPECT_EQ(g.name, "G");
    EXPECT_TRUE(g.enabled);
    ExpectPosition(g.position, {25, 0, 1});

    // Over an existing one: position and name change, Enable stays, and the tour goes to the new place.
    ASSERT_EQ(model.SavePreset(2, "B2", kT0 + 1s), PresetCommand::Done);
    EXPECT_EQ(Numbers(model), (std::vector<int32_t>{1, 2, 3, 5, 7}));
    EXPECT_EQ(model.Setup().FindPreset(2)->name, "B2");
    EXPECT_FALSE(model.Setup().FindPreset(2)->enabled);
    ExpectPosition(model.Setup().FindPreset(2)->position, {50, 0, 1});
    ASSERT_EQ(model.StartTour(0, kT0 + 1s), TourCommand::Done);  // 50 -> A (10): 400 ms, dwell 200 ms
    // The camera reaches A at 1400 ms, leaves it at 1600 ms and needs 400 ms to pan 50. With the
    // old position of preset 2 it would stand at 30. That the preset is disabled does not keep the
    // tour away.
    ExpectPosition(model.StatusAt(kT0 + 1600ms + 400ms).position, {50, 0, 1});

    EXPECT_EQ(model.RenamePreset(3, "C2"), PresetCommand::Done);
    EXPECT_EQ(model.Setup().FindPreset(3)->name, "C2");
    ExpectPosition(model.Setup().FindPreset(3)->position, {30, 20, 1});
    EXPECT_EQ(model.RenamePreset(4, "D"), PresetCommand::NoSuchPreset);

    EXPECT_EQ(model.DeletePreset(3), PresetCommand::Done);
    EXPECT_EQ(model.DeletePreset(3), PresetCommand::NoSuchPreset);
    EXPECT_EQ(model.DeletePreset(2), PresetCommand::PresetInTour) << "tour 0 visits presets 1 and 2";
    EXPECT_EQ(Numbers(model), (std::vector<int32_t>{1, 2, 5, 7}));
}

TEST(CameraPtzModel, NewPresetsStopAtTheMaximumWhileSavingOverOnesGoesOn) {
    CameraSetup setup = TestSetup();
    // With tour 0 left in, the delete of preset 2 below would be refused as PresetInTour.
    setup.tours.clear();
    setup.presets.clear();
    for (int32_t number = 1; number <= static_cast<int32_t>(PtzModel::kMaxPresets); ++number) {
        setup.presets.push_back({number, "P", true, {0, 0, 1}});
    }
    PtzModel model(setup, kT0);
    // The maximum limits how many presets there are. 1000 is refused while the list is full and
    // accepted once preset 2 has gone, and saving over preset 1 needs no room.
    EXPECT_EQ(model.SavePreset(1000, "New", kT0), PresetCommand::TooManyPresets);
    EXPECT_EQ(model.SavePreset(1, "Again", kT0), PresetCommand::Done);
    ASSERT_EQ(model.DeletePreset(2), PresetCommand::Done);
    EXPECT_EQ(model.SavePreset(1000, "New", kT0), PresetCommand::Done);
    EXPECT_EQ(model.Setup().presets.size(), PtzModel::kMaxPresets);
}

TEST(CameraPresetName, OnlyShortWellFormedTextWithoutControlsIsAName) {
    // 21 euro signs of three bytes each make 63 bytes of UTF-8: the length limit counts bytes, not
    // characters.
    const std::string euros = [] {
        std::string text;
        for (int i = 0; i < 21; ++i) {
            text += "\u20AC";
        }
        return text;
    }();
    struct Case {
        const char* name;
        // A std::string, not a const char*, because the NUL case has to keep its three bytes; as a
        // C string it would end after the a and be a good name.
        std::string text;
        bool accepted;
    } cases[] = {
        {"plain", "Gate 2", true},
        {"63 bytes", std::string(63, 'x'), true},
        {"63 bytes of three-byte characters", euros, true},
        {"four-byte character", "Cam \xF0\x9F\x93\xB7", true},
        {"the first character after C1", "\xC2\xA0", true},
        {"empty", "", false},
        {"64 bytes", std::string(64, 'x'), false},
        {"64 bytes ending in a two-byte character", std::string(62, 'x') + "\u00E9", false},
        {"NUL", std::string("a\0b", 3), false},
        {"tab", "a\tb", false},
        {"DEL", "a\x7F", false},
        {"C1 control", "a\xC2\x85", false},
        {"lone continuation byte", "a\x80", false},
        {"cut character", "a\xE2\x82", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead byte F5", "\xF5\x80\x80\x80", false},
    };
    // The byte cases sit at the edges of UTF-8. C2 A0 is U+00A0, just past the C1 controls, and C2
    // 85 is U+0085 among them. C0 AF and E0 80 AF spell a slash in more bytes than it needs, ED A0
    // 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(camera::IsPresetName(c.text), c.accepted);
    }
}

}  // namespace
}  // namespace kelomira::testing
