// An ONVIF camera that answers what cannot be used: each bad answer becomes a clear error reply of our
// protocol, a sweep that meets one fails with the camera stopped, and the bridge goes on serving.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "BridgeFixture.h"
#include "JpegTestEncode.h"
#include "OnvifProxy.h"
#include "PeakMemory.h"
#include "rpc/RpcErrors.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Answer = OnvifProxy::Answer;

// The raw strings join into one SOAP 1.2 fault. The bridge's error is expected to build
// "HardwareFailure: Motor jammed" from the subcode without its prefix and the reason text.
constexpr const char* kFault =
    R"(<?xml version="1.0"?><s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" )"
    R"(xmlns:ter="http://www.onvif.org/ver10/error"><s:Body><s:Fault><s:Code><s:Value>s:Receiver</s:Value>)"
    R"(<s:Subcode><s:Value>ter:HardwareFailure</s:Value></s:Subcode></s:Code><s:Reason><s:Text xml:lang="en">)"
    R"(Motor jammed</s:Text></s:Reason></s:Fault></s:Body></s:Envelope>)";

// Pattern and replacement are captured by value, since the change runs long after this call has
// returned. A pattern that matches nothing leaves the answer as it was, and "." does not cross a
// line break, so a pattern with ".*" needs its element on one line.
OnvifProxy::Change Replace(const std::string& pattern, const std::string& with) {
    return [=](Answer answer) {
        answer.body = std::regex_replace(answer.body, std::regex(pattern), with);
        return answer;
    };
}

class OnvifBadDevice : public BridgeFixture {
protected:
    // The order is fixed: the proxy needs the device's ONVIF port, and the bridge needs the
    // proxy's address. Changes set after Start therefore miss whatever the bridge read while
    // starting.
    void Start(const std::string& settings = "") {
        StartDevice(R"({"speeds": {"pan": 3600, "tilt": 3600, "zoom": 600}})");
        proxy_ = std::make_unique<OnvifProxy>(Device().OnvifPort());
        ASSERT_TRUE(StartBridge(settings, proxy_->DeviceUrl()));
    }

    // Runs a sweep to its end; the last progress reply.
    json SweepToTheEnd() {
        Call("keloMiraControl.startGenerateKeloMira");
        json reply;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The loop ends on an error reply, on progress 100 or after 10 seconds. A sweep that hangs
        // thus returns its last unfinished reply, and the caller's checks fail on it instead of
        // waiting for ever.
        do {
            std::this_thread::sleep_for(20ms);
            reply = Call("keloMiraControl.getKeloMiraProgress");
        } while (ErrorCode(reply) == 0 && reply["params"]["progress"] != 100 &&
                 std::chrono::steady_clock::now() < deadline);
        return reply;
    }

    // Held by pointer because it can be built only once the device has a port.
    std::unique_ptr<OnvifProxy> proxy_;
};

TEST_F(OnvifBadDevice, RangesThatAreNoPositionSpaceAreRefusedWhenRead) {
    // The first row has finite ends, but their distance of 2e308 overflows a double to infinity.
    // In the last row "nan" is text that common number parsers accept, and each comparison with it
    // is false, so a check for max below min would not catch it.
    const struct {
        const char* name;
        const char* min;
        const char* max;
    } rows[] = {
        {"as wide as a double goes", "-1e308", "1e308"},
        {"beyond a million", "-1", "2e6"},
        {"the wrong way round", "1", "-1"},
        {"no number", "-1", "nan"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartDevice(R"({"speeds": {"pan": 3600, "tilt": 3600, "zoom": 600}})");
        OnvifProxy proxy(Device().OnvifPort());
        // The change rewrites each Min and Max in the answer, and it is in place before
        // StartBridge because the ranges are read during the start. Capturing row by reference is
        // fine, as the proxy ends with the same round of the loop.
        proxy.SetChange("GetConfigurationOptions", [&](Answer answer) {
            answer.body = std::regex_replace(answer.body, std::regex("<tt:Min>[^<]*</tt:Min>"),
                                             std::string("<tt:Min>") + row.min + "</tt:Min>");
            answer.body = std::regex_replace(answer.body, std::regex("<tt:Max>[^<]*</tt:Max>"),
                                             std::string("<tt:Max>") + row.max + "</tt:Max>");
            return answer;
        });
        std::string error;
        EXPECT_FALSE(StartBridge("", proxy.DeviceUrl(), &error));
        EXPECT_NE(error.find("not sensible"), std::string::npos) << error;
    }
}

TEST_F(OnvifBadDevice, BadStatusAnswersBecomeErrorReplies) {
    Start();
    struct Case {
        const char* name;
        OnvifProxy::Change change;
        const char* says;
    };
    // The rows go from an answer that is no use at all to one that only holds a wrong value. The
    // renamed element keeps its local name, so the bridge must look at the namespace. An x of
    // "left" counts as no position, while 5 is a number and fails only against the declared
    // ranges.
    const Case cases[] = {
        {"a SOAP fault",
         [](Answer) {
             return Answer{500, kFault};
         },
         "HardwareFailure: Motor jammed"},
        {"no XML",
         [](Answer) {
             return Answer{502, "<html>Bad gateway</html>"};
         },
         "without a SOAP 1.2 envelope"},
        {"the answer in another namespace",
         [](Answer answer) {
             answer =
                 Replace("<tptz:GetStatusResponse>",
                         R"(<x:GetStatusResponse xmlns:x="http://www.onvif.org/ver10/ptz/wsdl">)")(answer);
             return Replace("</tptz:GetStatusResponse>", "</x:GetStatusResponse>")(answer);
         },
         "holds no GetStatusResponse"},
        {"no position", Replace("<tt:Position>.*</tt:Position>", ""), "no PTZStatus/Position"},
        {"a position that is no number", Replace(R"(PanTilt x="[^"]*")", R"(PanTilt x="left")"),
         "no PTZStatus/Position"},
        {"a position outside the declared ranges", Replace(R"(PanTilt x="[^"]*")", R"(PanTilt x="5")"),
         "outside the ranges it declares"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new change for GetStatus takes the place of the last one. Otherwise the HTML page of
        // the second row would still be what the third row edits.
        proxy_->SetChange("GetStatus", c.change);
        const json reply = Call("ptz.getStatus");
        EXPECT_EQ(ErrorCode(reply), camera::RpcDeviceFailure) << reply;
        EXPECT_NE(ErrorMessage(reply).find("GetStatus"), std::string::npos) << reply;
        EXPECT_NE(ErrorMessage(reply).find(c.says), std::string::npos) << reply;
    }
    // The same bridge, not started anew, has to give a good status once the camera's answers are
    // good again.
    proxy_->ClearChanges();
    EXPECT_EQ(Call("ptz.getStatus")["params"]["status"]["MoveStatus"], "Idle") << "the bridge goes on";

    // A command is tried after the reads: a fault from the camera must reach the caller and not be
    // reported as a started movement.
    proxy_->SetChange("GotoPreset", [](Answer) { return Answer{500, kFault}; });
    const json refused = Call("ptz.start", {{"code", "GotoPreset"}, {"arg1", 1}});
    EXPECT_EQ(ErrorCode(refused), camera::RpcDeviceFailure);
    EXPECT_NE(ErrorMessage(refused).find("GotoPreset"), std::string::npos) << refused;
}

TEST_F(OnvifBadDevice, ASweepThatMeetsABadAnswerFailsWithTheCameraStopped) {
    // The third row below delays the picture by 3000 ms against this timeout of 300 ms, so the
    // request gives up long before the picture could come.
    Start(R"({"requestTimeoutMs": 300, "sweep": {"pollMs": 5, "dwellMs": 0}})");
    const std::string jpegStart("\xFF\xD8\xFF\xE0 and then nothing a decoder can use", 40);
    struct Case {
        const char* name;
        std::string snapshot;
        int snapshotDelayMs;
        const char* failedOperation;  // that answers a fault instead, when set
        const char* says;
    };
    const Case cases[] = {
        {"a snapshot that is no JPEG", "<html>login</html>", 0, nullptr, "not a JPEG"},
        {"a damaged JPEG", jpegStart, 0, nullptr, "no readable JPEG"},
        {"a snapshot that never arrives", "", 3000, nullptr, "no answer within 300 ms"},
        {"a move the camera refuses", "", 0, "AbsoluteMove", "Motor jammed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing removes the fault of an earlier row, but the snapshot address with it, so that
        // change has to be set again each time.
        proxy_->ClearChanges();
        // The address the camera gives is swapped for the proxy's, which makes the bridge fetch
        // the picture set by SetSnapshot.
        proxy_->SetChange("GetSnapshotUri", Replace("<tt:Uri>[^<]*</tt:Uri>",
                                                    "<tt:Uri>" + proxy_->SnapshotUrl() + "</tt:Uri>"));
        proxy_->SetSnapshot(c.snapshot, c.snapshotDelayMs);
        if (c.failedOperation != nullptr) {
            proxy_->SetChange(c.failedOperation, [](Answer) { return Answer{500, kFault}; });
        }
        // The device's log runs on through all rows, so the test compares with the count before
        // the sweep and wants exactly one more Stop.
        const std::size_t stops = Device().CountRequests("onvif.Stop");
        const json failed = SweepToTheEnd();
        EXPECT_EQ(ErrorCode(failed), camera::RpcDeviceFailure) << failed;
        EXPECT_NE(ErrorMessage(failed).find(c.says), std::string::npos) << failed;
        EXPECT_EQ(Device().CountRequests("onvif.Stop"), stops + 1) << "the camera was stopped";
        EXPECT_EQ(ErrorCode(Call("keloMiraControl.getKeloMiraProgress")), camera::RpcDeviceFailure)
            << "the failure stays until a stop";
        // The failure is kept until this call, which sets progress back to 0. Without it the next
        // row would begin with the old error still standing.
        EXPECT_EQ(Call("keloMiraControl.stopGenerateKeloMira")["result"], true);
        EXPECT_EQ(Call("keloMiraControl.getKeloMiraProgress")["params"]["progress"], 0);
        EXPECT_EQ(Call("keloMiraControl.getImageInfo")["params"]["url"], "") << "no panorama came of it";
    }
}

TEST_F(OnvifBadDevice, AHugeSnapshotCostsTheBridgeNoMoreThanItsStatedWorstCase) {
    // As PanoramaSweep states it: the composer's 22 MiB for the default 2400 x 600 panorama, the body's
    // 16 MiB twice, libjpeg's 64 MiB and the picture at the size it spans (5 MiB at most).
    constexpr std::size_t kWorstCase = 125u << 20;
    // A grid of one cell means one picture for each sweep, so the peak belongs to that picture
    // alone.
    Start(R"({"sweep": {"columns": 1, "rows": 1, "pollMs": 5, "dwellMs": 0}})");
    proxy_->SetChange("GetSnapshotUri",
                      Replace("<tt:Uri>[^<]*</tt:Uri>", "<tt:Uri>" + proxy_->SnapshotUrl() + "</tt:Uri>"));
    struct Case {
        const char* name;
        TestJpegShape shape;
        const char* says;  // the sweep's failure, or nullptr when the picture is composed
    };
    // The first row would fill 8192 x 8192 x 3 bytes, 192 MiB, if it were ever held whole in RGB.
    // Progressive pictures cost more inside libjpeg, which keeps their coefficients at two bytes
    // each: 4096 x 2160 x 3 x 2 is about 51 MiB, while the last row needs 128 MiB for its
    // brightness alone.
    const Case cases[] = {
        {"8192 x 8192", {8192, 8192}, nullptr},
        // libjpeg's bound nearly reached (51 MiB), in a body near its own
        {"4096 x 2160 progressive at 4:4:4 behind 14 MiB of comments",
         {4096, 2160, true, true, 14u << 20},
         nullptr},
        {"8192 x 8192 progressive", {8192, 8192, true}, "needs more than 64 MiB to decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture is encoded before the peak is reset, so that the encoder's own peak is not
        // charged to the bridge.
        proxy_->SetSnapshot(EncodeTestJpeg(c.shape));
        ResetPeakResident();
        const long long before = PeakResidentKb();
        const json last = SweepToTheEnd();
        const std::size_t rise = static_cast<std::size_t>(PeakResidentKb() - before) * 1024;
        if (c.says == nullptr) {
            EXPECT_EQ(ErrorCode(last), 0) << last;
            EXPECT_EQ(last.value("params", json::object()).value("progress", 0), 100) << last;
        } else {
            EXPECT_NE(ErrorMessage(last).find(c.says), std::string::npos) << last;
            // The expected failure has to be cleared, or it would still be there for a sweep that
            // follows.
            Call("keloMiraControl.stopGenerateKeloMira");
        }
        // Where the memory figures do not hold, the limit is skipped, but the results of the
        // sweeps are still checked.
        if (kMemoryFiguresHold) {
            EXPECT_LT(rise, kWorstCase) << rise / (1 << 20) << " MiB";
        }
    }
}

TEST_F(OnvifBadDevice, ACameraWithoutPresetToursGetsTheBridgesOwn) {
    StartDevice(R"({"speeds": {"pan": 3600, "tilt": 3600, "zoom": 600}})");
    proxy_ = std::make_unique<OnvifProxy>(Device().OnvifPort());
    // Start is not used here because this change has to be in place before the bridge starts. The
    // fault is kFault with its subcode swapped for ActionNotSupported.
    proxy_->SetChange("GetPresetTours", [](Answer) {
        return Answer{500, std::regex_replace(kFault, std::regex("HardwareFailure"), "ActionNotSupported")};
    });
    ASSERT_TRUE(StartBridge(R"({"tourSecondMs": 20, "sweep": {"pollMs": 5}})", proxy_->DeviceUrl()));
    const json tours = Call("configManager.getConfig", {{"name", "PtzTour"}})["params"]["table"];
    ASSERT_EQ(tours.size(), 1u) << tours;
    EXPECT_EQ(tours[0]["Name"], "All presets");
    EXPECT_EQ(tours[0]["Presets"].size(), 12u);
    EXPECT_EQ(Call("ptz.start", {{"code", "StartTour"}, {"arg1", 1}})["result"], true);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Two calls are the least that show the tour moving on from its first preset.
    while (Device().CountRequests("onvif.GotoPreset") < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GE(Device().CountRequests("onvif.GotoPreset"), 2u);
    EXPECT_EQ(Call("configManager.getConfig", {{"name", "PtzMovement"}})["params"]["table"]["Action"],
              "Tour");
    EXPECT_EQ(Call("ptz.start", {{"code", "StopTour"}, {"arg1", 1}})["result"], true);
    // The camera was never asked to run a tour, so the preset calls above came from the bridge.
    EXPECT_EQ(Device().CountRequests("onvif.OperatePresetTour"), 0u);
}

}  // namespace
}  // namespace kelomira::testing
