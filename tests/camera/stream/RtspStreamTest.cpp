// The camera's RTSP stream read by ffprobe and ffmpeg (Debian's, a client no one here wrote): what it
// carries, who may watch it, and where the ONVIF face and the device port say it is.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "CameraTestSupport.h"
#include "OnvifFaceFixture.h"
#include "Scenario.h"
#include "StreamTools.h"
#include "panorama/PanoramaSettings.h"
#include "snapshot/LiveView.h"
#include "stream/TimestampBlocks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// GLib's first block of quarks, made in its load-time constructor, is lost by design once GStreamer's quarks
// outgrow it. What the shared libraries allocate while the loader runs their constructors is not checked for
// leaks; everything from this program's own first constructor on is. (The slow unwinder, which would let a
// suppression name the constructor, doubled the program's time.)
namespace {
// LeakSanitizer's disable and enable calls work as a nesting pair for the calling thread, so this
// one has to be matched by exactly one __lsan_enable on the same thread, the main one here.
void StopLeakChecksWhileLibrariesLoad() {
    __lsan_disable();
}
// The dynamic loader runs the executable's .preinit_array before the constructors of the shared
// libraries, which an ordinary constructor in this program could not precede. Nothing refers to
// the pointer, so the used attribute is what keeps it in the object file.
__attribute__((section(".preinit_array"),
               used)) void (*const kBeforeLibraries)() = StopLeakChecksWhileLibrariesLoad;
// Priorities up to 100 are reserved for the implementation, so 101 is the earliest a program may
// ask for. It runs after the libraries' constructors and before this program's constructors of
// default priority, whose allocations are therefore checked.
__attribute__((constructor(101))) void CheckLeaksFromHereOn() {
    __lsan_enable();
}
}  // namespace
#endif

namespace kelomira::testing {
namespace {

using nlohmann::json;

class RtspStream : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, which is read back through RtspPort(). A failing
    // ASSERT returns from this function only, so tests call it inside ASSERT_NO_FATAL_FAILURE;
    // otherwise they would go on to use a null camera_.
    void Start(const std::string& scenario = {}, int lockoutAttempts = 3) {
        camera::CameraOptions options = TestCameraOptions();
        options.rtspPort = 0;
        options.lockoutAttempts = lockoutAttempts;
        options.scenarioText = scenario;
        camera_ = StartCamera(std::move(options));
        ASSERT_NE(camera_, nullptr);
        ASSERT_GT(camera_->RtspPort(), 0);
    }
    std::string Url() const { return UrlWithCredentials(camera_->RtspPort(), kTestPassword); }

    std::unique_ptr<camera::CameraServer> camera_;
};

// One camera serves both transports in turn. With no scenario given, the expected size and rate
// are the camera's defaults.
TEST_F(RtspStream, CarriesConstrainedBaselineH264OverTheConnectionAndOverUdp) {
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const char* transport : {"tcp", "udp"}) {
        SCOPED_TRACE(transport);
        ToolRun run;
        const json stream = ProbeStream(Url(), transport, &run);
        // A key missing from the probed object reads as the default given here, so it fails the
        // comparison and prints ffprobe's own error text instead of throwing.
        EXPECT_EQ(stream.value("codec_name", ""), "h264") << run.err;
        EXPECT_EQ(stream.value("profile", ""), "Constrained Baseline");
        EXPECT_EQ(stream.value("width", 0), 640);
        EXPECT_EQ(stream.value("height", 0), 360);
        EXPECT_EQ(stream.value("avg_frame_rate", ""), "15/1");
    }
}

TEST_F(RtspStream, TheScenarioSetsSizeAndRate) {
    ASSERT_NO_FATAL_FAILURE(
        Start(R"({"stream": {"width": 320, "height": 180, "rate": 10, "bitrateKbps": 300}})"));
    ToolRun run;
    const json stream = ProbeStream(Url(), "tcp", &run);
    EXPECT_EQ(stream.value("width", 0), 320) << run.err;
    EXPECT_EQ(stream.value("height", 0), 180);
    EXPECT_EQ(stream.value("avg_frame_rate", ""), "10/1");
}

// Only the parser runs here; no camera is started. The error has to begin with the path of the
// offending field, and the rest of its wording is left free.
TEST(RtspStreamScenario, RefusesWhatTheStreamCannotBe) {
    struct Case {
        const char* stream;
        const char* field;
    };
    // The first entry is parsed as {"stream": {"width": 321}} and must be blamed on stream.width.
    // An unknown key, or a value that is no object, is blamed on stream itself.
    const Case cases[] = {
        {R"({"width": 321})", "stream.width"},
        {R"({"width": 8})", "stream.width"},
        {R"({"height": 4000})", "stream.height"},
        {R"({"rate": 0})", "stream.rate"},
        {R"({"rate": 15.5})", "stream.rate"},
        {R"({"bitrateKbps": 1})", "stream.bitrateKbps"},
        {R"({"timestampBlocks": 1})", "stream.timestampBlocks"},
        {R"({"depth": 8})", "stream"},
        {R"([640, 360])", "stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        std::string error;
        EXPECT_FALSE(camera::Scenario::Parse(std::string(R"({"stream": )") + c.stream + "}", &error));
        EXPECT_TRUE(error.starts_with(c.field)) << error;
    }
}

TEST_F(RtspStream, RefusesWithoutTheRightPassword) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string urls[] = {PlainUrl(camera_->RtspPort()),
                                UrlWithCredentials(camera_->RtspPort(), "wrong password")};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url.find('@') == std::string::npos ? "no credentials" : "a wrong password");
        ToolRun run;
        EXPECT_TRUE(ProbeStream(url, "tcp", &run).empty());
        // An empty probe could come from any failure, such as a refused connection; the 401 in
        // ffprobe's output shows that the camera turned the credentials down.
        EXPECT_NE(run.err.find("401"), std::string::npos) << run.err;
    }
}

TEST_F(RtspStream, WrongPasswordsCountTowardTheLockout) {
    // The limit of 2 must equal the number of wrong attempts in the loop. Both of those still get
    // 401, and the lockout shows from the third attempt on.
    ASSERT_NO_FATAL_FAILURE(Start({}, 2));
    for (int attempt = 0; attempt < 2; ++attempt) {
        ToolRun run;
        EXPECT_TRUE(ProbeStream(UrlWithCredentials(camera_->RtspPort(), "wrong"), "tcp", &run).empty());
        EXPECT_NE(run.err.find("401"), std::string::npos) << run.err;
    }
    // The right password now gets the lockout's refusal, on the stream and at the device port alike.
    ToolRun run;
    EXPECT_TRUE(ProbeStream(Url(), "tcp", &run).empty());
    EXPECT_NE(run.err.find("403"), std::string::npos) << run.err;
    CLIENT_Init();
    // No wrong password was sent to the device port, so its locked answer shows that failures on
    // the stream count against the same account there.
    EXPECT_EQ(Login(camera_->Port()).error, MORVANE_ERR_ACCOUNT_LOCKED);
}

// One frame as ffmpeg decodes it: its luma, one byte a pixel; empty when ffmpeg failed.
std::string DecodeOneFrame(const std::string& url, std::string* error) {
    TempDir files;
    const std::string frame = files.File("frame.gray").string();
    // Raw gray video has no header and one byte a pixel, so a 640 by 360 frame makes a file of
    // exactly 230400 bytes.
    const ToolRun run = RunTool({"ffmpeg", "-v", "error", "-rtsp_transport", "tcp", "-i", url, "-frames:v",
                                 "1", "-f", "rawvideo", "-pix_fmt", "gray", "-y", frame});
    *error = run.err;
    return run.status == 0 ? ReadFile(frame) : std::string();
}

TEST_F(RtspStream, FramesShowTheLivePictureAndTheirRenderTimeInBlocks) {
    ASSERT_NO_FATAL_FAILURE(Start(R"({"stream": {"timestampBlocks": true}})"));
    // Wall-clock milliseconds, because the stamp in the picture is compared with them; a steady
    // clock would count from another origin.
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
    };
    const auto before = now();
    std::string error;
    const std::string luma = DecodeOneFrame(Url(), &error);
    const auto after = now();
    // This also guards the pixel indexing below, which would read past the end of a short or empty
    // frame.
    ASSERT_EQ(luma.size(), 640U * 360U) << error;
    const auto* pixels = reinterpret_cast<const uint8_t*>(luma.data());
    const std::optional<uint32_t> stamp = camera::ReadTimestampBlocks(pixels, 640, 360, 640);
    ASSERT_TRUE(stamp);
    // Rendered while ffmpeg ran, modulo 2^32 as the blocks hold it.
    const uint32_t sinceStart = *stamp - static_cast<uint32_t>(before.count());
    EXPECT_LE(sinceStart, static_cast<uint32_t>((after - before).count())) << *stamp;

    // The picture is the live view's at the camera's position (which stands still), below the caption and
    // beside the blocks: a frame the decoder had to make up from part of the data differs by far more.
    const camera::CameraSetup setup = camera::CameraSetup::Default();
    // The default setup and panorama have to match what the camera runs with; a scenario here that
    // changed either would need the same change in the expected picture.
    const camera::PanoramaSettings panorama;
    const camera::RgbImage expected =
        camera::LiveView(640, 360, {setup.limits, setup.presets, panorama.width, panorama.height})
            .Render(camera_->Services()->PositionNow(), std::chrono::system_clock::now());
    long long difference = 0;
    long long count = 0;
    // Rows 60 to 339 are compared in full width, 280 times 640 or 179200 pixels, so count is never
    // zero.
    for (int y = 60; y < 340; ++y) {
        const uint8_t* row = expected.Row(y);
        for (int x = 0; x < 640; ++x) {
            // The usual luma weights in thousandths; they add up to 1000, so white stays 255,
            // while pure red gives 76.
            const int gray = (299 * row[x * 3] + 587 * row[x * 3 + 1] + 114 * row[x * 3 + 2]) / 1000;
            difference += std::abs(gray - pixels[y * 640 + x]);
            ++count;
        }
    }
    // The division drops the fraction, so a mean of 5.9 counts as 5 and passes, while 6.0 fails.
    EXPECT_LT(difference / count, 6);
}

TEST(RtspStreamDevicePort, GetStreamUriAnswersTheStreamOrRefuses) {
    for (const bool streaming : {true, false}) {
        SCOPED_TRACE(streaming ? "with a stream" : "without one");
        camera::CameraOptions options = TestCameraOptions();
        // Port 0 gives a stream on a free port, -1 gives none.
        options.rtspPort = streaming ? 0 : -1;
        std::unique_ptr<camera::CameraServer> camera = StartCamera(std::move(options));
        ASSERT_NE(camera, nullptr);
        CLIENT_Init();
        const LoginResult login = Login(camera->Port());
        ASSERT_NE(login.handle, 0) << login.error;
        const std::string object = std::to_string(camera->Services()->Ids().keloMiraControl);
        const RequestResult result =
            Request(login.handle, R"({"method": "keloMiraControl.getStreamUri", "object": )" + object +
                                      R"(, "params": null})");
        // With the id removed, the whole reply can be compared at once, so an extra or missing
        // member fails too.
        const json reply = WithoutId(result.reply);
        if (streaming) {
            EXPECT_EQ(result.ok, 1) << result.reply;
            // The expected address carries no user or password; a client has to add its own.
            EXPECT_EQ(reply, (json{{"result", true}, {"params", {{"uri", PlainUrl(camera->RtspPort())}}}}));
        } else {
            EXPECT_EQ(result.ok, 0);
            EXPECT_EQ(reply["error"]["code"], 0x1007FFFF) << result.reply;
        }
        // The session is closed while the camera still runs, as the camera is destroyed at the end
        // of each round.
        CLIENT_Logout(login.handle);
    }
}

class RtspStreamFace : public OnvifFaceFixture {
protected:
    camera::CameraOptions Options() override {
        camera::CameraOptions options = TestCameraOptions();
        options.rtspPort = 0;
        return options;
    }
    // Both arguments go into the XML unescaped, so they must be plain words. The profile is fixed
    // to Profile_1.
    static std::string StreamUriRequest(const char* stream, const char* protocol) {
        return std::string("<trt:GetStreamUri><trt:StreamSetup><tt:Stream>") + stream +
               "</tt:Stream><tt:Transport><tt:Protocol>" + protocol +
               "</tt:Protocol></tt:Transport></trt:StreamSetup><trt:ProfileToken>Profile_1</trt:ProfileToken>"
               "</trt:GetStreamUri>";
    }
};

TEST_F(RtspStreamFace, GetStreamUriNamesTheStreamForUdpAndRtsp) {
    const std::string uri = "<tt:Uri>" + PlainUrl(camera_->RtspPort()) + "</tt:Uri>";
    for (const char* protocol : {"UDP", "RTSP"}) {
        SCOPED_TRACE(protocol);
        const httplib::Result result = Post(Signed(StreamUriRequest("RTP-Unicast", protocol)));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << result->body;
        // Each part is a whole element with its value, so the right element with another value is
        // not accepted.
        for (const std::string& part :
             {uri, std::string("<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect>"),
              std::string("<tt:InvalidAfterReboot>false</tt:InvalidAfterReboot>"),
              std::string("<tt:Timeout>PT0S</tt:Timeout>")}) {
            EXPECT_NE(result->body.find(part), std::string::npos) << part << " in " << result->body;
        }
    }
    // Neither HTTP tunnelling nor multicast is served.
    for (const auto& [stream, protocol] :
         {std::pair{"RTP-Unicast", "HTTP"}, std::pair{"RTP-Multicast", "UDP"}}) {
        SCOPED_TRACE(std::string(stream) + " over " + protocol);
        const httplib::Result result = Post(Signed(StreamUriRequest(stream, protocol)));
        ASSERT_TRUE(result);
        // A refusal is still an HTTP answer, so Post succeeds and the status and the fault code
        // have to be checked separately.
        EXPECT_EQ(result->status, 400);
        EXPECT_NE(result->body.find("ter:InvalidStreamSetup"), std::string::npos) << result->body;
    }
    // The advertised capabilities must agree with the answers above: RTSP streaming is offered,
    // including RTP over the RTSP connection.
    const httplib::Result capabilities = Post(Signed("<trt:GetServiceCapabilities/>"));
    ASSERT_TRUE(capabilities);
    EXPECT_NE(capabilities->body.find("NoRTSPStreaming=\"false\""), std::string::npos) << capabilities->body;
    EXPECT_NE(capabilities->body.find("RTP_RTSP_TCP=\"true\""), std::string::npos);
}

}  // namespace
}  // namespace kelomira::testing
