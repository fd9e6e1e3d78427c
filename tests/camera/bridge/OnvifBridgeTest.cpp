// The bridge in front of the simulated camera's ONVIF face: what the module asks for becomes ONVIF
// operations on the device, and comes back in our protocol's shapes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "BridgeFixture.h"
#include "JpegTestDecode.h"
#include "panorama/PanoramaPicture.h"
#include "rpc/RpcErrors.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kFastCamera =
    R"({"speeds": {"pan": 3600, "tilt": 3600, "zoom": 600}, "tourSecondMs": 50})";

// The shape is checked first, so a missing position or an error reply gives false and no
// exception. The tolerance of 1e-6 takes up the rounding from degrees to ONVIF's ranges and back.
// Pan is compared as a plain number, so 0 and 360 are not near each other.
bool Near(const json& position, const camera::PtzPosition& expected) {
    return position.is_array() && position.size() == 3 &&
           std::abs(position[0].get<double>() - expected.pan) < 1e-6 &&
           std::abs(position[1].get<double>() - expected.tilt) < 1e-6 &&
           std::abs(position[2].get<double>() - expected.zoom) < 1e-6;
}

class OnvifBridge : public BridgeFixture {};

TEST_F(OnvifBridge, MovesReadsAndCallsPresetsOnTheDeviceThroughOnvif) {
    StartDevice(kFastCamera);
    ASSERT_TRUE(StartBridge(""));

    json status = Call("ptz.getStatus");
    EXPECT_EQ(status["params"]["status"]["MoveStatus"], "Idle");
    EXPECT_TRUE(Near(status["params"]["status"]["Position"], {180, 30, 1})) << status;

    // The reply comes before the camera has arrived, hence the wait for Idle before the position
    // is compared.
    EXPECT_EQ(Call("ptz.moveAbsolutely", {{"position", {100.5, 20, 2}}, {"speed", nullptr}})["result"], true);
    ASSERT_TRUE(
        Eventually([&] { return Call("ptz.getStatus")["params"]["status"]["MoveStatus"] == "Idle"; }));
    EXPECT_TRUE(Near(Call("ptz.getStatus")["params"]["status"]["Position"], {100.5, 20, 2}));
    // The device is asked directly as well. A mapping that was wrong in the same way in both
    // directions would cancel out when read through the bridge, but not here.
    const camera::PtzPosition there = Device().Services()->PositionNow();
    EXPECT_NEAR(there.pan, 100.5, 1e-6);
    EXPECT_NEAR(there.tilt, 20, 1e-6);
    EXPECT_NEAR(there.zoom, 2, 1e-6);

    // The presets by their place in the camera's list, with the positions it keeps for them.
    const json presets = Call("ptz.getPresets")["params"]["presets"];
    const json table = Call("configManager.getConfig", {{"name", "PtzPreset"}})["params"]["table"];
    const auto& expected = Device().Services()->Setup().presets;
    ASSERT_EQ(presets.size(), expected.size());
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // The preset's Index counts from 1 while the table and the loop count from 0, so the entry
        // at i = 0 must say 1.
        EXPECT_EQ(presets[i]["Index"], i + 1);
        EXPECT_EQ(presets[i]["Name"], expected[i].name);
        EXPECT_TRUE(Near(table[i]["Position"], expected[i].position)) << table[i];
    }
    // With arg1 counted from 1, 3 means the third preset. PtzMovement reports it from 0 as Number
    // 2, and the camera must end at expected[2].
    EXPECT_EQ(Call("ptz.start",
                   {{"channel", 0}, {"code", "GotoPreset"}, {"arg1", 3}, {"arg2", 0}, {"arg3", 0}})["result"],
              true);
    EXPECT_EQ(Call("configManager.getConfig", {{"name", "PtzMovement"}})["params"]["table"],
              json({{"Action", "Preset"}, {"Number", 2}}));
    ASSERT_TRUE(Eventually(
        [&] { return Near(Call("ptz.getStatus")["params"]["status"]["Position"], expected[2].position); }));

    // Boxes come from the projection with the limits the mapping gives: the same as the camera's own.
    const json points =
        Call("keloMiraControl.getKeloMiraPoints", {{"points", {{{"position", {180, 30, 1}}}}}});
    // The box has its middle at (2400, 600). The tilt of 30 is halfway between the limits of -15
    // and 75, so limits that were mapped wrongly would shift the box.
    EXPECT_EQ(points["params"]["points"][0]["rect"], json({2000, 375, 2800, 825}));

    // Out of the limits: refused by the bridge, the device not asked.
    const std::size_t moves = Device().CountRequests("onvif.AbsoluteMove");
    // Tilt 80 lies above the camera's 75, and preset 99 is past the end of the list. The unchanged
    // counts below show that neither request was passed on.
    EXPECT_EQ(ErrorCode(Call("ptz.moveAbsolutely", {{"position", {10, 80, 1}}})), camera::RpcInvalidParams);
    EXPECT_EQ(ErrorCode(Call("ptz.start", {{"code", "GotoPreset"}, {"arg1", 99}})), camera::RpcInvalidParams);
    EXPECT_EQ(Device().CountRequests("onvif.AbsoluteMove"), moves);
    // The one move is that to 100.5 at the top, and the one GotoPreset is that for preset 3.
    // Reading positions and presets must not move the camera.
    EXPECT_EQ(moves, 1u);
    EXPECT_EQ(Device().CountRequests("onvif.GotoPreset"), 1u);
}

// The same test body runs for both kinds of tour, and deviceRunsIt picks which requests the device
// should have seen.
struct TourCase {
    const char* name;
    const char* settings;
    bool deviceRunsIt;
};

class OnvifBridgeTours : public OnvifBridge, public ::testing::WithParamInterface<TourCase> {};

TEST_P(OnvifBridgeTours, StartAndStopATour) {
    StartDevice(kFastCamera);
    ASSERT_TRUE(StartBridge(GetParam().settings));
    const json tours = Call("configManager.getConfig", {{"name", "PtzTour"}})["params"]["table"];
    ASSERT_GE(tours.size(), 1u) << tours;
    // With fewer than two presets a tour would have nowhere to go, and the count of preset calls
    // below would prove nothing.
    ASSERT_GE(tours[0]["Presets"].size(), 2u);

    EXPECT_EQ(Call("ptz.start", {{"code", "StartTour"}, {"arg1", 1}})["result"], true);
    // StartTour counts tours from 1 and PtzMovement from 0, so arg1 of 1 is reported as Number 0.
    EXPECT_EQ(Call("configManager.getConfig", {{"name", "PtzMovement"}})["params"]["table"],
              json({{"Action", "Tour"}, {"Number", 0}}));
    if (GetParam().deviceRunsIt) {
        EXPECT_EQ(Device().Services()->RunningTourId(), 0);
        EXPECT_EQ(Device().CountRequests("onvif.OperatePresetTour"), 1u);
    } else {
        // The bridge goes from preset to preset itself.
        EXPECT_TRUE(Eventually([&] { return Device().CountRequests("onvif.GotoPreset") >= 3; }));
        EXPECT_EQ(Device().CountRequests("onvif.OperatePresetTour"), 0u);
    }

    EXPECT_EQ(Call("ptz.start", {{"code", "StopTour"}, {"arg1", 1}})["result"], true);
    EXPECT_EQ(Call("configManager.getConfig", {{"name", "PtzMovement"}})["params"]["table"],
              json({{"Action", "None"}, {"Number", 0}}));
    EXPECT_EQ(Device().Services()->RunningTourId(), std::nullopt);
    // The count is taken only after StopTour has returned. The 200 ms that follow are ten times
    // the tourSecondMs of 20 in the bridge's case, time enough for a runner that was still alive
    // to call another preset.
    const std::size_t gotos = Device().CountRequests("onvif.GotoPreset");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Device().CountRequests("onvif.GotoPreset"), gotos) << "the tour went on";
    EXPECT_FALSE(Device().Services()->StatusNow().moving);
}

// The name of each case becomes part of the test's name, where GoogleTest takes no spaces. That is
// why these are written as one word, unlike the case names used with SCOPED_TRACE.
INSTANTIATE_TEST_SUITE_P(
    Runners, OnvifBridgeTours,
    ::testing::Values(TourCase{"TheCamerasOwn", "", true},
                      TourCase{"RunByTheBridge",
                               R"({"tourRunner": "bridge", "tourSecondMs": 20, "sweep": {"pollMs": 10},
                                   "tours": [{"Name": "Two", "Presets": [{"PresetIndex": 0, "Duration": 1},
                                                                         {"PresetIndex": 4, "Duration": 1}]}]})",
                               false}),
    [](const ::testing::TestParamInfo<TourCase>& info) { return info.param.name; });

TEST_F(OnvifBridge, SweepComposesThePanoramaOfWhatTheCameraSees) {
    StartDevice(kFastCamera);
    ASSERT_TRUE(StartBridge(R"({"sweep": {"pollMs": 5, "dwellMs": 0}})"));
    EXPECT_EQ(Call("keloMiraControl.getImageInfo")["params"]["url"], "");
    EXPECT_EQ(Call("keloMiraControl.startGenerateKeloMira")["result"], true);

    std::vector<int> seen;
    ASSERT_TRUE(Eventually(
        [&] {
            const json progress = Call("keloMiraControl.getKeloMiraProgress");
            // A reply without progress is noted as -1, which ends the wait at once. The check for
            // 100 then fails right away and does not sit out the 20 seconds.
            seen.push_back(progress["params"].value("progress", -1));
            return seen.back() == 100 || seen.back() < 0;
        },
        20s));
    ASSERT_EQ(seen.back(), 100);
    // Repeated values are fine, as polling may see the same step twice, but progress must never
    // fall.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; }), 0)
        << "progress counted the grid";
    // The default grid: 14 columns round the circle (overlapping over the text corners), 4 rows down the
    // tilt range, a picture at each.
    EXPECT_EQ(Device().CountRequests("onvif.AbsoluteMove"), 56u + 1u) << "and back to where it stood";
    // Each picture is two requests: the digest challenge, then the answer to it.
    EXPECT_EQ(Device().CountRequests("http.get"), 2u * 56u);
    // Only the arrival is waited for, because the move back may still be under way when progress
    // reaches 100.
    EXPECT_TRUE(Eventually([&] {
        const camera::PtzPosition now = Device().Services()->PositionNow();
        return std::abs(now.pan - 180) < 1e-6 && std::abs(now.tilt - 30) < 1e-6;
    }));

    const std::string url = Call("keloMiraControl.getImageInfo")["params"]["url"];
    httplib::Client web("127.0.0.1", Bridge().Port());
    httplib::Result file = web.Get(url);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->status, 200);
    std::optional<DecodedJpeg> panorama = DecodeJpeg(file->body);
    ASSERT_TRUE(panorama);
    ASSERT_EQ(panorama->width, 2400);
    ASSERT_EQ(panorama->height, 600);

    // Placed through the projection, the pictures rebuild the scene the camera would stitch itself: on the
    // whole close to its own panorama, though with JPEG's losses.
    const camera::CameraSetup& setup = Device().Services()->Setup();
    // The reference is rendered from the same limits and presets as the simulated scene, at the
    // panorama's own size, so pixels can be compared one to one.
    const camera::RgbImage truth = camera::RenderPanorama(2400, 600, setup.limits, setup.presets);
    double difference = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 2400; ++x) {
            for (int c = 0; c < 3; ++c) {
                difference += std::abs(int(panorama->Pixel(x, y)[c]) - int(truth.Row(y)[x * 3 + c]));
            }
        }
    }
    // This is the mean difference over 2400 x 600 x 3 = 4,320,000 values, on a scale of 0 to 255.
    // A mean lets edges differ by more, while pictures set in the wrong places would raise it over
    // a wide area.
    EXPECT_LT(difference / (2400.0 * 600 * 3), 8.0);
}

TEST_F(OnvifBridge, AStopAbortsTheSweepAndSendsTheCameraBack) {
    // The start position is not the 180, 30, 1 that other tests begin from, so going back to where
    // the camera stood cannot be confused with going to a default.
    StartDevice(R"({"speeds": {"pan": 3600, "tilt": 3600, "zoom": 600}, "position": [90, 20, 4]})");
    // The dwell of 200 ms at each cell holds the sweep back, so the stop arrives while most of the
    // grid is still to come.
    ASSERT_TRUE(StartBridge(R"({"sweep": {"pollMs": 5, "dwellMs": 200}})"));
    Call("keloMiraControl.startGenerateKeloMira");
    ASSERT_TRUE(Eventually([&] { return Device().CountRequests("http.get") >= 1; }));
    EXPECT_EQ(Call("keloMiraControl.stopGenerateKeloMira")["result"], true);
    EXPECT_EQ(Call("keloMiraControl.getKeloMiraProgress")["params"]["progress"], 0);
    const std::size_t pictures = Device().CountRequests("http.get");
    // A picture takes two requests, so fewer than four means that at most one was fetched and a
    // second only begun.
    EXPECT_LT(pictures, 4u);
    EXPECT_TRUE(Eventually([&] {
        const camera::PtzPosition now = Device().Services()->PositionNow();
        return std::abs(now.pan - 90) < 1e-6 && std::abs(now.tilt - 20) < 1e-6 &&
               std::abs(now.zoom - 4) < 1e-6;
    }));
    // 300 ms is longer than the dwell of 200 ms, so a sweep that was still running would have
    // asked for its next picture by then.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Device().CountRequests("http.get"), pictures) << "the sweep went on";
    EXPECT_EQ(Call("keloMiraControl.getImageInfo")["params"]["url"], "");
}

TEST_F(OnvifBridge, TheSettingsFileOverridesTheMapping) {
    StartDevice(kFastCamera);
    // The face's tilt runs from 1 at -15 degrees to -1 at 75; this camera is said to see from -10 to 90.
    ASSERT_TRUE(StartBridge(R"({"tilt": {"degrees": [90, -10]}, "zoom": {"factor": [1, 10]}})"));
    // The camera stands at 30 degrees, halfway from -15 to 75, which the face reports as 0.
    // Halfway between the 90 and -10 of the settings is 40. The first number of the pair belongs
    // to -1, the second to 1.
    EXPECT_TRUE(Near(Call("ptz.getStatus")["params"]["status"]["Position"], {180, 40, 1}));
    // 90 maps to -1, where the real tilt is 75, and zoom 10 maps to the top of the range, where
    // the real zoom is 30.
    Call("ptz.moveAbsolutely", {{"position", {180, 90, 10}}});
    ASSERT_TRUE(Eventually([&] { return !Device().Services()->StatusNow().moving; }));
    EXPECT_NEAR(Device().Services()->PositionNow().tilt, 75, 1e-6) << "the low end of the camera's range";
    EXPECT_NEAR(Device().Services()->PositionNow().zoom, 30, 1e-6) << "its high end";
    // The camera itself could zoom to 30, but the limit that counts is the one from the settings,
    // 10.
    EXPECT_EQ(ErrorCode(Call("ptz.moveAbsolutely", {{"position", {180, 30, 11}}})), camera::RpcInvalidParams);

    std::string error;
    EXPECT_FALSE(StartBridge(R"({"tilt": {"degrees": [90]}})", {}, &error));
    EXPECT_NE(error.find("tilt.degrees: must be two different numbers"), std::string::npos) << error;
}

TEST_F(OnvifBridge, AClockFarOffIsFollowed) {
    // The camera's clock runs two hours behind. A WS-UsernameToken carries its time of creation,
    // so a bridge that used its own clock would send tokens that look far too new.
    StartDevice(R"({"onvif": {"clockOffsetSeconds": -7200}})");
    ASSERT_TRUE(StartBridge(""));
    EXPECT_EQ(Call("ptz.getStatus")["params"]["status"]["MoveStatus"], "Idle");
}

TEST_F(OnvifBridge, NeitherLogHoldsTheOnvifPassword) {
    StartDevice(kFastCamera);
    ASSERT_TRUE(StartBridge(""));
    Call("ptz.getStatus");
    Call("ptz.moveAbsolutely", {{"position", {10, 10, 1}}});
    const std::string bridgeLog = ReadFile(files_.File("bridge-requests.log"));
    const std::string deviceLog = ReadFile(files_.File("device-requests.log"));
    // This shows first that the device's log holds the requests. With an empty file, the searches
    // below would pass for nothing.
    EXPECT_NE(deviceLog.find("onvif.AbsoluteMove"), std::string::npos);
    for (const std::string& log : {bridgeLog, deviceLog}) {
        EXPECT_EQ(log.find(kOnvifPassword), std::string::npos);
        // Nonce and PasswordDigest are parts of the log-in token, so the logs must leave out the
        // token as well as the plain password.
        EXPECT_EQ(log.find("Nonce"), std::string::npos);
        EXPECT_EQ(log.find("PasswordDigest"), std::string::npos);
    }
    // The log kept in memory is checked too, since it is a separate record with the request
    // bodies.
    for (const camera::RequestLogEntry& entry : Device().RequestLog()) {
        EXPECT_EQ(entry.body.find("Security"), std::string::npos) << entry.method;
    }
}

TEST_F(OnvifBridge, ACameraThatCannotBeReachedOrRefusesTheLogInStopsTheStart) {
    StartDevice("");
    std::string error;
    // Something does listen at this address, but it is the device's other port and a path for no
    // ONVIF service. The start has to fail on a useless answer, not just on a refused connection.
    EXPECT_FALSE(
        StartBridge("", "http://127.0.0.1:" + std::to_string(Device().Port() + 0) + "/nothing", &error));
    EXPECT_NE(error.find("cannot be used"), std::string::npos) << error;

    // This bridge is built by hand from the test options, so its login can be set directly.
    // Setting onvif.url is what points it at a camera.
    camera::CameraOptions options = TestCameraOptions();
    options.onvif.url = FaceUrl();
    options.onvif.user = kTestUser;
    options.onvif.password = "wrong";
    camera::CameraServer refused(std::move(options));
    EXPECT_FALSE(refused.Start(&error));
    // HTTP Digest is not switched on in this test, so the refusal comes as a SOAP fault about the
    // token, and its NotAuthorized must reach the start's error.
    EXPECT_NE(error.find("NotAuthorized"), std::string::npos) << error;
}

}  // namespace
}  // namespace kelomira::testing
