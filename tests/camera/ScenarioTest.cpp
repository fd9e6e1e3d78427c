/*
 * Starts cameras in the test's own process with various scenarios and options, and checks that
 * Start refuses the bad ones with a reason, while a good scenario can be read back whole. Each
 * case begins with fresh TestCameraOptions and alters only what it is about, so a refusal can be
 * put down to that.
 */
#include <gtest/gtest.h>

#include "CameraTestSupport.h"

namespace kelomira::testing {
namespace {

using nlohmann::json;

TEST(CameraScenario, BadFilesAreRefusedWithTheReason) {
    TempDir dir;
    // 7e767 is valid JSON by its form but far above the largest double, about 1.8e308, so it is
    // refused while parsing.
    struct Case {
        const char* name;
        const char* text;  // null: no file at all
        const char* reason;
    } cases[] = {
        {"missing file", nullptr, "cannot be read"},
        {"not JSON", "{\"faults\": {", "not valid JSON"},
        {"a number beyond a double", "{\"limits\": {\"zoomMax\": 7e767}}", "not valid JSON"},
        {"not an object", "[1, 2]", "must be a JSON object"},
        {"faults not an object", R"({"faults": [1]})", "\"faults\" must be an object"},
        {"unknown fault", R"({"faults": {"ptz.start": {"explode": true}}})", "unknown fault \"explode\""},
        {"two kinds at once", R"({"faults": {"ptz.start": {"drop": true, "malformed": true}}})",
         "at most one"},
        {"negative delay", R"({"faults": {"ptz.start": {"delayMs": -1}}})", "delayMs"},
        {"error code not a number", R"({"faults": {"ptz.start": {"error": {"code": "x"}}}})",
         "integer \"code\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a file name of its own, so the missing file is really absent and the path
        // in the error can only be this case's.
        const auto path = dir.File(std::string(c.name) + ".json");
        if (c.text != nullptr) {
            WriteFile(path, c.text);
        }
        camera::CameraOptions options = TestCameraOptions();
        options.scenarioPath = path.string();
        camera::CameraServer camera(options);
        std::string error;
        EXPECT_FALSE(camera.Start(&error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(CameraScenario, WholeDocumentStaysAvailable) {
    TempDir dir;
    // A braced list of pairs that each start with a string becomes an object, so "presets" is an
    // array holding one object.
    const json scenario = {{"presets", {{{"Index", 1}, {"Name", "Gate"}, {"Position", {30.0, 5.0, 1.0}}}}},
                           {"faults", json::object()}};
    WriteFile(dir.File("scenario.json"), scenario.dump());
    camera::CameraOptions options = TestCameraOptions();
    options.scenarioPath = dir.File("scenario.json").string();
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->ScenarioDocument(), scenario);
}

TEST(CameraOptionsCheck, ImpossibleSettingsAreRefused) {
    auto occupant = StartCamera();
    ASSERT_TRUE(occupant);
    // The cases hold plain function pointers, and a lambda that captures cannot become one, so the
    // port has to be static. It is assigned separately because an initialiser would run only once,
    // even if the test is repeated.
    static int takenPort = 0;
    takenPort = occupant->Port();
    struct Case {
        const char* name;
        void (*change)(camera::CameraOptions&);
    } cases[] = {
        {"no password", [](camera::CameraOptions& o) { o.password.clear(); }},
        {"no lockout attempts", [](camera::CameraOptions& o) { o.lockoutAttempts = 0; }},
        {"port out of range", [](camera::CameraOptions& o) { o.port = 70000; }},
        {"port in use", [](camera::CameraOptions& o) { o.port = takenPort; }},
        {"a writable scenario given as text",
         [](camera::CameraOptions& o) {
             // Text has no file behind it that changes could be written to.
             o.scenarioText = "{}";
             o.scenarioWritable = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera::CameraOptions options = TestCameraOptions();
        c.change(options);
        camera::CameraServer camera(options);
        std::string error;
        EXPECT_FALSE(camera.Start(&error));
        // Any reason will do here; the wording is not checked.
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace kelomira::testing
