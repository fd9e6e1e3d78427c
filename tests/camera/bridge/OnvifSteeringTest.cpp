// Cameras that cannot move absolutely: the bridge steers them by the moves they declare, through the
// simulator's ONVIF face with only some of its moves switched on. And the operator's direct controls.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "BridgeFixture.h"
#include "OnvifProxy.h"
#include "bridge/BridgeSettings.h"
#include "bridge/CameraSteering.h"
#include "onvif/PositionMapping.h"
#include "onvif/client/OnvifClient.h"
#include "rpc/RpcErrors.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kQuickSteeredCamera = R"({"speeds": {"pan": 3600, "tilt": 3600, "zoom": 600}})";

// Pan the short way round, so that 359.9 is near 0.
::testing::AssertionResult CloseTo(const camera::PtzPosition& at, const camera::PtzPosition& expected,
                                   double degrees, double zoom) {
    const double pan = std::fabs(std::remainder(at.pan - expected.pan, 360.0));
    if (pan <= degrees && std::fabs(at.tilt - expected.tilt) <= degrees &&
        std::fabs(at.zoom - expected.zoom) <= zoom) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "at (" << at.pan << ", " << at.tilt << ", " << at.zoom << "), not (" << expected.pan << ", "
           << expected.tilt << ", " << expected.zoom << ")";
}

class OnvifSteering : public BridgeFixture {
protected:
    // The simulated camera, its ONVIF face offering relative or continuous moves but no absolute ones.
    void StartCameraMoving(const std::string& moves, const std::string& scenario) {
        camera::CameraOptions options = TestCameraOptions();
        options.password = kOnvifPassword;
        options.onvifAbsoluteMoves = false;
        options.onvifRelativeMoves = moves == "relative";
        options.onvifContinuousMoves = moves == "continuous";
        options.onvifPort = 0;
        options.requestLogPath = files_.File("camera-requests.log").string();
        options.scenarioText = scenario;
        camera_ = StartCamera(std::move(options));
        ASSERT_NE(camera_, nullptr);
    }
    std::string CameraUrl() const {
        return "http://127.0.0.1:" + std::to_string(camera_->OnvifPort()) + "/onvif/device_service";
    }
    camera::PtzPosition CameraAt() { return camera_->Services()->PositionNow(); }
    bool CameraStands() { return !camera_->Services()->StatusNow().moving; }

    std::unique_ptr<camera::CameraServer> camera_;
};

TEST(SteeringLogic, PanTakesTheShortWayRoundOnlyOnAFullCircle) {
    const camera::onvif::AxisMapping circle{-1, 1, 0, 360};
    const camera::onvif::AxisMapping arc{-1, 1, -170, 170};
    struct Case {
        const char* name;
        const camera::onvif::AxisMapping& axis;
        double from, to, delta;
    } cases[] = {
        {"forward across the seam", circle, 0.9, -0.9, 0.2},
        {"backward across the seam", circle, -0.9, 0.9, -0.2},
        {"within the circle", circle, 0, 0.5, 0.5},
        {"half a circle", circle, -0.5, 0.5, 1},
        {"an arc has no seam", arc, 0.9, -0.9, -1.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(std::fabs(camera::bridge::AxisDelta(c.axis, c.from, c.to)), std::fabs(c.delta), 1e-9);
        if (std::fabs(c.delta) < 1) {
            EXPECT_NEAR(camera::bridge::AxisDelta(c.axis, c.from, c.to), c.delta, 1e-9);
        }
    }
}

TEST(SteeringLogic, TheSettingsTakeTheSteeringAndRefuseWhatTheyDoNotKnow) {
    std::string error;
    std::optional<camera::bridge::BridgeSettings> settings = camera::bridge::BridgeSettings::Parse(
        json::parse(R"({"steering": {"toleranceDegrees": 0.2, "timeoutMs": 5000, "speeds": {"pan": 90}}})"),
        &error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->steering.toleranceDegrees, 0.2);
    EXPECT_EQ(settings->steering.timeoutMs, 5000);
    EXPECT_EQ(settings->steering.panSpeed, 90);
    EXPECT_EQ(settings->steering.tiltSpeed, 90) << "the default";
    for (const char* bad : {R"({"steering": {"tolerance": 1}})", R"({"steering": {"toleranceDegrees": 0}})",
                            R"({"steering": {"speeds": {"pan": -5}}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(camera::bridge::BridgeSettings::Parse(json::parse(bad), &error));
        EXPECT_NE(error.find("steering."), std::string::npos) << error;
    }
}

TEST_F(OnvifSteering, ARelativeOnlyCameraIsSteeredToEachTargetByRelativeMoves) {
    ASSERT_NO_FATAL_FAILURE(StartCameraMoving("relative", kQuickSteeredCamera));
    ASSERT_TRUE(StartBridge("", CameraUrl()));
    // From (180, 30, 1): the short way round the seam, then across it and the whole tilt range, which one
    // translation cannot span.
    const camera::PtzPosition targets[] = {{100.5, 20, 2}, {350, -10, 5}, {10, 70, 1}};
    for (const camera::PtzPosition& target : targets) {
        SCOPED_TRACE(target.pan);
        ASSERT_EQ(
            Call("ptz.moveAbsolutely", {{"position", {target.pan, target.tilt, target.zoom}}})["result"],
            true);
        EXPECT_TRUE(Eventually([&] { return CameraStands() && CloseTo(CameraAt(), target, 0.01, 0.01); }))
            << CloseTo(CameraAt(), target, 0.01, 0.01);
    }
    EXPECT_EQ(camera_->CountRequests("onvif.AbsoluteMove"), 0u);
    EXPECT_GE(camera_->CountRequests("onvif.RelativeMove"), 4u);
    // Nor can the operator turn it continuously.
    const json turn = Call("ptz.moveContinuously", {{"speed", {10, 0, 0}}});
    EXPECT_EQ(ErrorCode(turn), camera::RpcDeviceFailure);
    EXPECT_NE(turn.dump().find("no continuous pan and tilt"), std::string::npos) << turn;
}

TEST_F(OnvifSteering, AContinuousOnlyCameraIsSteeredWithinToleranceByItsStatus) {
    // Twice the default top speeds, which the settings tell the bridge: its loop has no other way to know.
    ASSERT_NO_FATAL_FAILURE(
        StartCameraMoving("continuous", R"({"speeds": {"pan": 360, "tilt": 180, "zoom": 40}})"));
    ASSERT_TRUE(
        StartBridge(R"({"steering": {"speeds": {"pan": 360, "tilt": 180, "zoom": 40}}})", CameraUrl()));
    const camera::PtzPosition targets[] = {{120, 10, 3}, {330, 60, 1.5}};
    for (const camera::PtzPosition& target : targets) {
        SCOPED_TRACE(target.pan);
        const json reply = Call("ptz.moveAbsolutely", {{"position", {target.pan, target.tilt, target.zoom}}});
        ASSERT_EQ(reply["result"], true) << reply;
        // The reply goes out at once; the camera stops within the default tolerances of the target.
        EXPECT_TRUE(Eventually(
            [&] { return CameraStands() && CloseTo(CameraAt(), target, 0.5 + 1e-6, 0.1 + 1e-6); }));
    }
    EXPECT_EQ(camera_->CountRequests("onvif.AbsoluteMove") + camera_->CountRequests("onvif.RelativeMove"),
              0u);
    EXPECT_GT(camera_->CountRequests("onvif.ContinuousMove"), 2u);
}

TEST_F(OnvifSteering, AContinuousMoveThatIsNotThereInTimeStopsTheCamera) {
    ASSERT_NO_FATAL_FAILURE(
        StartCameraMoving("continuous", R"({"speeds": {"pan": 5, "tilt": 5, "zoom": 1}})"));
    ASSERT_TRUE(StartBridge(R"({"steering": {"timeoutMs": 300}})", CameraUrl()));
    const auto started = std::chrono::steady_clock::now();
    const json reply = Call("ptz.moveAbsolutely", {{"position", {300, 30, 1}}});
    EXPECT_EQ(reply["result"], true) << "answered at once, as a camera answers a move: " << reply;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    // It turns towards the target until the bound, then stands where it got to.
    ASSERT_TRUE(Eventually([&] {
        return std::chrono::steady_clock::now() - started > 300ms && CameraStands() && CameraAt().pan > 180.1;
    })) << "stopped once the bound passed";
    EXPECT_GE(camera_->CountRequests("onvif.Stop"), 1u);
    EXPECT_FALSE(CloseTo(CameraAt(), {300, 30, 1}, 0.5, 0.1)) << "short of the target, where it was";
    const double pan = CameraAt().pan;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(CameraAt().pan, pan);
}

TEST_F(OnvifSteering, ACameraThatCannotMoveIsRefusedAtStartNamingWhatItLacks) {
    StartDevice("");
    OnvifProxy proxy(Device().OnvifPort());
    proxy.SetChange("GetConfigurationOptions", [](OnvifProxy::Answer answer) {
        const std::size_t begin = answer.body.find("<tt:Spaces>");
        const std::size_t end = answer.body.find("</tt:Spaces>");
        if (begin != std::string::npos && end != std::string::npos) {
            answer.body.erase(begin + 11, end - begin - 11);
        }
        return answer;
    });
    std::string error;
    EXPECT_FALSE(StartBridge("", proxy.DeviceUrl(), &error));
    EXPECT_NE(error.find("declares no generic space to move pan and tilt by"), std::string::npos) << error;
    EXPECT_NE(error.find("ContinuousPanTiltVelocitySpace"), std::string::npos) << error;
}

TEST_F(OnvifSteering, ASweepOnARelativeOnlyCameraComposesItsPanorama) {
    ASSERT_NO_FATAL_FAILURE(StartCameraMoving("relative", kQuickSteeredCamera));
    ASSERT_TRUE(
        StartBridge(R"({"sweep": {"columns": 3, "rows": 2, "pollMs": 5, "dwellMs": 0}})", CameraUrl()));
    ASSERT_EQ(Call("keloMiraControl.startGenerateKeloMira")["result"], true);
    int progress = 0;
    ASSERT_TRUE(Eventually(
        [&] {
            progress = Call("keloMiraControl.getKeloMiraProgress")["params"].value("progress", -1);
            return progress == 100 || progress < 0;
        },
        20s));
    ASSERT_EQ(progress, 100);
    EXPECT_EQ(camera_->CountRequests("onvif.AbsoluteMove"), 0u);
    EXPECT_GE(camera_->CountRequests("onvif.RelativeMove"), 6u + 1u) << "each picture, and back";
    EXPECT_EQ(camera_->CountRequests("http.get"), 2u * 6u);
    EXPECT_TRUE(Eventually([&] { return CameraStands() && CloseTo(CameraAt(), {180, 30, 1}, 0.01, 0.01); }));
    EXPECT_NE(Call("keloMiraControl.getImageInfo")["params"]["url"], "");
}

TEST_F(OnvifSteering, TheOperatorsContinuousMoveTurnsTheCameraUntilTheStop) {
    StartDevice("");
    ASSERT_TRUE(StartBridge(""));
    ASSERT_EQ(Call("ptz.moveContinuously", {{"speed", {90, 45, 0}}, {"timeoutMs", 5000}})["result"], true);
    const camera::PtzPosition from{180, 30, 1};
    ASSERT_TRUE(Eventually([&] {
        const camera::PtzPosition now = Device().Services()->PositionNow();
        return now.pan > from.pan + 5 && now.tilt > from.tilt + 2;  // towards higher pan and tiltMax
    }));
    EXPECT_EQ(Call("ptz.getStatus")["params"]["status"]["MoveStatus"], "Moving");

    ASSERT_EQ(Call("ptz.stop")["result"], true);
    EXPECT_FALSE(Device().Services()->StatusNow().moving);
    const camera::PtzPosition stopped = Device().Services()->PositionNow();
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(CloseTo(Device().Services()->PositionNow(), stopped, 1e-9, 1e-9));
    EXPECT_EQ(Call("ptz.getStatus")["params"]["status"]["MoveStatus"], "Idle");
    EXPECT_EQ(Device().CountRequests("onvif.ContinuousMove"), 1u);
}

TEST_F(OnvifSteering, PresetsSavedRenamedAndDeletedAreTheCamerasOwn) {
    StartDevice(kQuickSteeredCamera);
    ASSERT_TRUE(StartBridge(""));
    camera::onvif::OnvifClient::Options options;
    options.deviceUrl = FaceUrl();
    options.user = kTestUser;
    options.password = kOnvifPassword;
    camera::onvif::OnvifClient face(std::move(options));
    ASSERT_TRUE(face.Connect());
    const camera::onvif::PositionMapping mapping =
        camera::onvif::PositionMapping::ForLimits(Device().Services()->Setup().limits);
    const auto facePresets = [&] {
        camera::onvif::Result<std::vector<camera::onvif::DevicePreset>> presets = face.GetPresets();
        EXPECT_TRUE(presets) << presets.Error();
        return presets ? *presets : std::vector<camera::onvif::DevicePreset>{};
    };
    const auto placeOf = [&](const camera::onvif::DevicePreset& preset) {
        return preset.position ? mapping.ToOurs(*preset.position).value_or(camera::PtzPosition{-1, -1, -1})
                               : camera::PtzPosition{-1, -1, -1};
    };
    const auto moveTo = [&](const camera::PtzPosition& target) {
        Call("ptz.moveAbsolutely", {{"position", {target.pan, target.tilt, target.zoom}}});
        return Eventually([&] {
            return !Device().Services()->StatusNow().moving &&
                   CloseTo(Device().Services()->PositionNow(), target, 1e-6, 1e-6);
        });
    };
    const std::size_t count = facePresets().size();
    const int number = static_cast<int>(count) + 1;

    ASSERT_TRUE(moveTo({40, 10, 2}));
    ASSERT_EQ(Call("ptz.setPreset", {{"index", number}, {"name", "Dock"}})["result"], true);
    std::vector<camera::onvif::DevicePreset> presets = facePresets();
    ASSERT_EQ(presets.size(), count + 1);
    EXPECT_EQ(presets.back().name, "Dock");
    EXPECT_TRUE(CloseTo(placeOf(presets.back()), {40, 10, 2}, 1e-3, 1e-3));

    // A rename keeps the preset where it is, and the camera where it stood.
    ASSERT_TRUE(moveTo({200, 50, 3}));
    ASSERT_EQ(Call("ptz.renamePreset", {{"index", number}, {"name", "Dock North"}})["result"], true);
    presets = facePresets();
    ASSERT_EQ(presets.size(), count + 1);
    EXPECT_EQ(presets.back().name, "Dock North");
    EXPECT_TRUE(CloseTo(placeOf(presets.back()), {40, 10, 2}, 1e-3, 1e-3));
    EXPECT_TRUE(Eventually([&] {
        return CloseTo(Device().Services()->PositionNow(), {200, 50, 3}, 1e-6, 1e-6);
    }));

    // Saved over: the position of now, in the same place of the list.
    ASSERT_EQ(Call("ptz.setPreset", {{"index", number}, {"name", "Dock"}})["result"], true);
    presets = facePresets();
    ASSERT_EQ(presets.size(), count + 1);
    EXPECT_EQ(presets.back().name, "Dock");
    EXPECT_TRUE(CloseTo(placeOf(presets.back()), {200, 50, 3}, 1e-3, 1e-3));

    for (const auto& [method, params] : std::vector<std::pair<const char*, json>>{
             {"ptz.setPreset", {{"index", number + 2}, {"name", "Gap"}}},
             {"ptz.renamePreset", {{"index", number + 1}, {"name", "Nobody"}}},
             {"ptz.deletePreset", {{"index", number + 1}}}}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(ErrorCode(Call(method, params)), camera::RpcInvalidParams);
    }

    ASSERT_EQ(Call("ptz.deletePreset", {{"index", number}})["result"], true);
    presets = facePresets();
    EXPECT_EQ(presets.size(), count);
    for (const camera::onvif::DevicePreset& preset : presets) {
        EXPECT_NE(preset.name, "Dock");
    }
    EXPECT_EQ(Call("ptz.getPresets")["params"]["presets"].size(), count);
}

}  // namespace
}  // namespace kelomira::testing
