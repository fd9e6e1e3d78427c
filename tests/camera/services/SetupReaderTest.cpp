/*
 * Checks how Scenario::Parse turns JSON text into a camera setup: first an empty object, then a
 * full set of settings, then texts it must refuse. On refusal Parse returns an empty optional and
 * leaves its reason in the string passed by pointer. The accepting tests therefore assert the
 * optional before they read setup, and print the reason if that fails. The refusing test runs a
 * table of texts and looks for an excerpt in each reason.
 */
#include <gtest/gtest.h>

#include "Scenario.h"

namespace kelomira::testing {
namespace {

using camera::CameraSetup;
using camera::Scenario;

TEST(CameraSetupReading, WithoutSettingsTheCameraHasItsDefaults) {
    std::string error;
    std::optional<Scenario> scenario = Scenario::Parse("{}", &error);
    // A failed ASSERT returns from the test, so an empty optional is not dereferenced below.
    ASSERT_TRUE(scenario) << error;
    const CameraSetup& setup = scenario->setup;
    ASSERT_EQ(setup.presets.size(), 12u);
    for (std::size_t i = 0; i < setup.presets.size(); ++i) {
        // Numbers start at 1 while the vector starts at 0: presets[0] has number 1 and presets[11]
        // has number 12, with no gaps.
        EXPECT_EQ(setup.presets[i].number, static_cast<int>(i + 1));
        EXPECT_FALSE(setup.presets[i].name.empty());
    }
    ASSERT_EQ(setup.tours.size(), 3u);
    EXPECT_FALSE(setup.tours[0].points.empty());
    // An empty points list is a valid tour, since the defaults themselves contain one.
    EXPECT_TRUE(setup.tours[2].points.empty());
    EXPECT_EQ(setup.movement.action, "None");
}

TEST(CameraSetupReading, EverySettingIsRead) {
    // Several values sit exactly on the limits set in the same text: the start has tilt -30 and
    // zoom 12, and preset 9 has tilt 60. Parsing succeeds, so the limits are inclusive, and
    // positions are held against the limits given here. Pan 360 is accepted too.
    const char* text = R"({
        "limits": {"tiltMin": -30, "tiltMax": 60, "zoomMax": 12},
        "speeds": {"pan": 400, "tilt": 300, "zoom": 50},
        "tourSecondMs": 20,
        "position": [12.5, -30, 12],
        "movement": {"Action": "Scan", "Number": 2},
        "presets": [{"Index": 4, "Name": "Dock", "Position": [90, 0, 2]},
                    {"Index": 9, "Name": "Mast", "Enable": false, "Position": [360, 60, 1]}],
        "tours": [{"Name": "Both", "Presets": [{"PresetIndex": 8, "Duration": 3, "Speed": 5}, {"PresetIndex": 3}]}]
    })";
    std::string error;
    std::optional<Scenario> scenario = Scenario::Parse(text, &error);
    ASSERT_TRUE(scenario) << error;
    const CameraSetup& setup = scenario->setup;
    EXPECT_EQ(setup.limits.tiltMin, -30);
    EXPECT_EQ(setup.limits.tiltMax, 60);
    EXPECT_EQ(setup.limits.zoomMax, 12);
    EXPECT_EQ(setup.speeds.pan, 400);
    EXPECT_EQ(setup.speeds.tilt, 300);
    EXPECT_EQ(setup.speeds.zoom, 50);
    EXPECT_EQ(setup.tourSecondMs, 20);
    EXPECT_EQ(setup.start.pan, 12.5);
    EXPECT_EQ(setup.start.zoom, 12);
    EXPECT_EQ(setup.movement.action, "Scan");
    EXPECT_EQ(setup.movement.number, 2);
    ASSERT_EQ(setup.presets.size(), 2u);
    EXPECT_EQ(setup.presets[1].number, 9);
    EXPECT_EQ(setup.presets[1].name, "Mast");
    EXPECT_FALSE(setup.presets[1].enabled);
    EXPECT_EQ(setup.presets[1].position.tilt, 60);
    ASSERT_EQ(setup.tours.size(), 1u);
    ASSERT_EQ(setup.tours[0].points.size(), 2u);
    // PresetIndex counts from 0 while a preset's number counts from 1: 8 means preset 9 and 3
    // means preset 4, both in the list above.
    EXPECT_EQ(setup.tours[0].points[0].presetIndex, 8);
    EXPECT_EQ(setup.tours[0].points[0].duration, 3);
    EXPECT_EQ(setup.tours[0].points[0].speed, 5);
    EXPECT_EQ(setup.tours[0].points[1].duration, 5);  // the default dwell

    // Own presets without tours: the default tours visited the default presets, so there are none.
    scenario = Scenario::Parse(R"({"presets": [{"Index": 1, "Name": "A", "Position": [0, 0, 1]}]})", &error);
    // The assignment replaced the scenario that setup was bound to, so the check goes through
    // scenario again.
    ASSERT_TRUE(scenario) << error;
    EXPECT_TRUE(scenario->setup.tours.empty());
}

TEST(CameraSetupReading, BadSettingsAreRefusedNamingTheField) {
    // Defaults take part in the checks: with tiltMax 20 and no presets in the text, it is the
    // default preset 7 that gets the limits refused.
    struct Case {
        const char* name;
        const char* text;
        // An excerpt the error must contain, so the rest of its wording may change. List positions
        // in a path count from 0: the second preset with number 2 is reported at presets[1].
        const char* message;
    } cases[] = {
        {"unknown top-level field", R"({"preset": []})", "preset: unknown field"},
        {"limits not an object", R"({"limits": 5})", "limits: must be an object"},
        {"unknown limit", R"({"limits": {"panMax": 10}})", "limits.panMax: unknown field"},
        {"tilt limits crossed", R"({"limits": {"tiltMin": 10, "tiltMax": 0}})",
         "limits: tiltMin must lie below"},
        {"zoom limit below 1", R"({"limits": {"zoomMax": 0.5}})",
         "limits.zoomMax: must be a number of at least 1"},
        {"limits that shut out the default presets", R"({"limits": {"tiltMax": 20}})",
         "limits: the default preset 7 lies outside"},
        {"speed zero", R"({"speeds": {"pan": 0}})", "speeds.pan: must be a number above 0"},
        {"speed a string", R"({"speeds": {"zoom": "fast"}})", "speeds.zoom: must be a number"},
        {"tour second zero", R"({"tourSecondMs": 0})", "tourSecondMs: must be an integer from 1"},
        {"start of two numbers", R"({"position": [1, 2]})", "position: must be three numbers"},
        {"start out of the limits", R"({"position": [10, 80, 1]})", "position: [10, 80, 1] lies outside"},
        {"unknown movement", R"({"movement": {"Action": "Dance"}})", "movement.Action: must be one of"},
        {"movement number a float", R"({"movement": {"Action": "Scan", "Number": 1.5}})",
         "movement.Number: must be an integer"},
        {"presets not an array", R"({"presets": {}})", "presets: must be an array"},
        {"preset without position", R"({"presets": [{"Index": 1, "Name": "A"}]})",
         "presets[0].Position: is missing"},
        {"preset number 0", R"({"presets": [{"Index": 0, "Name": "A", "Position": [0, 0, 1]}]})",
         "presets[0].Index: must be an integer from 1"},
        {"preset zoom beyond the limit",
         R"({"presets": [{"Index": 1, "Name": "A", "Position": [0, 0, 31]}]})",
         "presets[0].Position: [0, 0, 31]"},
        {"preset number twice",
         R"({"presets": [{"Index": 2, "Name": "A", "Position": [0, 0, 1]},
                         {"Index": 2, "Name": "B", "Position": [9, 0, 1]}]})",
         "presets[1].Index: 2 is given twice"},
        {"preset name a number", R"({"presets": [{"Index": 1, "Name": 7, "Position": [0, 0, 1]}]})",
         "presets[0].Name: must be a string"},
        {"tour without presets array", R"({"tours": [{"Name": "T"}]})", "tours[0].Presets: is missing"},
        {"tour point of an unknown preset", R"({"tours": [{"Name": "T", "Presets": [{"PresetIndex": 12}]}]})",
         "tours[0].Presets[0].PresetIndex: no preset has the number 13"},
        {"tour dwell zero", R"({"tours": [{"Name": "T", "Presets": [{"PresetIndex": 0, "Duration": 0}]}]})",
         "tours[0].Presets[0].Duration: must be an integer from 1"},
        {"tour enable a number", R"({"tours": [{"Name": "T", "Enable": 1, "Presets": []}]})",
         "tours[0].Enable: must be true or false"},
        {"canned reply with another fault", R"({"faults": {"ptz.start": {"reply": {}, "drop": true}}})",
         "at most one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so a message left by an earlier text cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(Scenario::Parse(c.text, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace kelomira::testing
