// Panorama generation and the web server's file, through the real stream-client library and codec with the
// module's request texts, and a plain HTTP client for the file.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "CameraTestSupport.h"
#include "JpegTestDecode.h"
#include "QrxJsonsdk.h"
#include "QrxRecords.h"
#include "RawHttpGet.h"
#include "rpc/RpcErrors.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kFactoryRequest =
    R"({"method" : "keloMiraControl.factory.instance", "params" : {"channel":0}})";
constexpr const char* kConfigFactoryRequest =
    R"({"method" : "configManager.factory.instance", "params" : null})";
// The %u in this and the following requests is the object id, which Format puts in. The factory
// requests above have none, because their replies are what gives the id.
constexpr const char* kStartRequest =
    R"({"object":%u, "method":"keloMiraControl.startGenerateKeloMira","params":null})";
constexpr const char* kStopRequest =
    R"({"object":%u, "method":"keloMiraControl.stopGenerateKeloMira","params":null})";
constexpr const char* kProgressRequest =
    R"({"object":%u,"method":"keloMiraControl.getKeloMiraProgress","params":null})";
constexpr const char* kImageInfoRequest =
    R"({"object":%u, "method":"keloMiraControl.getImageInfo","params":null})";
constexpr const char* kPresetConfigRequest =
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzPreset"}})";
// The size passed with each call to the generator, and the room for a URL decoded from its reply.
constexpr int kCapacity = 5120;
// Used for the packed point request and for its reply, which carry a whole list of presets and so
// need far more room than the generator's short calls.
constexpr int kPointListBuffer = 53248;

// The pattern must hold exactly one %u, as the request texts above do. They are far shorter than
// the 512 characters here; a longer one would be cut off and not overrun the array.
std::string Format(const char* pattern, uint32_t objectId) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, objectId);
    return text;
}

// Status 0 forces no status, and an empty cutAfterBytes means no cut, whereas 0 cuts before the
// first byte of the body. With the two defaults the file is sent without pauses.
camera::PanoramaHttpFault HttpFault(int status, bool chunked, std::optional<std::size_t> cutAfterBytes,
                                    std::size_t bytesPerInterval = 0, int intervalMs = 0) {
    camera::PanoramaHttpFault fault;
    fault.status = status;
    fault.chunked = chunked;
    fault.cutAfterBytes = cutAfterBytes;
    fault.bytesPerInterval = bytesPerInterval;
    fault.intervalMs = intervalMs;
    return fault;
}

// The code of the reply's "error" object. It is 0 when the reply has no error, when the error has
// no code, and when the text is not JSON, since parse is told not to throw and then gives a value
// that is no object.
int ErrorCodeOf(const std::string& reply) {
    const json body = json::parse(reply, nullptr, false);
    return body.is_object() && body.contains("error") ? body["error"].value("code", 0) : 0;
}

// A camera with a "panorama" scenario section, logged in, with the generator's object id.
class CameraPanorama : public ::testing::Test {
protected:
    // Writes the scenario, starts a camera with it, logs in and fetches both object ids. A test
    // may call it more than once, as the marker test does for each of its cases: the former
    // session and camera are ended first.
    void StartWith(const json& panorama, json scenario = json::object()) {
        // The log-out comes before the reset, while the camera that holds the session is still
        // running.
        TearDown();
        camera_.reset();
        scenario["panorama"] = panorama;
        // The scenario has to be on disk before StartCamera, since the options carry only its
        // path.
        WriteFile(dir_.File("scenario.json"), scenario.dump());
        camera::CameraOptions options = TestCameraOptions();
        options.scenarioPath = dir_.File("scenario.json").string();
        camera_ = StartCamera(options);
        ASSERT_TRUE(camera_);
        ASSERT_EQ(CLIENT_Init(), 1);
        handle_ = Login(camera_->Port()).handle;
        ASSERT_GT(handle_, 0);
        // The ids come from this camera over this session, so they are fetched anew after each
        // log-in.
        kmc_ = FetchId(kFactoryRequest);
        config_ = FetchId(kConfigFactoryRequest);
    }
    // Runs from StartWith as well as at the end of a test. Setting the handle to 0 keeps the
    // session from being logged out twice, and a test that failed before its log-in has nothing to
    // log out.
    void TearDown() override {
        if (handle_ > 0) {
            CLIENT_Logout(handle_);
            handle_ = 0;
        }
    }

    // The id stays 0 when the reply cannot be decoded; the test is then marked as failed but goes
    // on.
    uint32_t FetchId(const char* request) {
        RequestResult result = Request(handle_, request);
        uint32_t id = 0;
        int used = 0;
        EXPECT_EQ(QRX_CLIENT_ParseData("getInstanceID", result.reply.c_str(), &id, sizeof id, &used), 1)
            << result.reply;
        return id;
    }

    RequestResult Call(const char* pattern) { return Request(handle_, Format(pattern, kmc_), kCapacity); }

    // The progress as the module decodes it; nullopt when the request failed.
    std::optional<int> Progress() {
        RequestResult result = Call(kProgressRequest);
        if (result.ok != 1) {
            return std::nullopt;
        }
        // Starts at -1, which is no progress, so a decoder that wrote nothing cannot be mistaken
        // for a sweep at 0.
        int32_t progress = -1;
        int used = 0;
        EXPECT_EQ(
            QRX_CLIENT_ParseData("getKeloMiraState", result.reply.c_str(), &progress, sizeof progress, &used),
            1)
            << result.reply;
        return progress;
    }

    // The path as the module's codec decodes it. It is empty as long as there is no panorama, and
    // tests use that to see that nothing was generated.
    std::string ImageUrl() {
        RequestResult result = Call(kImageInfoRequest);
        EXPECT_EQ(result.ok, 1) << result.reply;
        std::vector<char> url(kCapacity, '\0');
        int used = 0;
        EXPECT_EQ(QRX_CLIENT_ParseData("getImgUrl", result.reply.c_str(), url.data(), kCapacity, &used), 1)
            << result.reply;
        return url.data();
    }

    // Polls the progress until it reaches 100 or the bound passes, checking that it never goes back; the last
    // progress seen.
    int WaitForFullProgress(std::chrono::milliseconds bound) {
        const auto deadline = Clock::now() + bound;
        int last = 0;
        while (Clock::now() < deadline) {
            std::optional<int> progress = Progress();
            EXPECT_TRUE(progress);
            // EXPECT_TRUE only records the failure and goes on, so this return is what keeps an
            // empty progress from being read below.
            if (!progress) {
                return last;
            }
            EXPECT_GE(*progress, last);
            last = *progress;
            if (last >= 100) {
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        return last;
    }

    // Fetches from the same port that the log-in uses: the camera serves stream clients and web
    // clients on one port. The result is empty both when no answer came and when the body is not a
    // valid JPEG.
    std::optional<DecodedJpeg> Download(const std::string& url) {
        httplib::Client http("127.0.0.1", camera_->Port());
        auto reply = http.Get(url);
        if (!reply) {
            ADD_FAILURE() << "no answer for " << url;
            return std::nullopt;
        }
        EXPECT_EQ(reply->status, 200);
        // The type is that of the content and does not follow the name; the test with the .png
        // path comes through here too.
        EXPECT_EQ(reply->get_header_value("Content-Type"), "image/jpeg");
        EXPECT_EQ(reply->get_header_value("Content-Length"), std::to_string(reply->body.size()));
        return DecodeJpeg(reply->body);
    }

    // Declared before the camera, so it is destroyed after it and the scenario's directory
    // outlasts the camera that was given a path into it.
    TempDir dir_;
    std::unique_ptr<camera::CameraServer> camera_;
    // 0 means not logged in.
    int handle_ = 0;
    // The object id of the panorama generator; Call puts it into the requests.
    uint32_t kmc_ = 0;
    // The object id of the configuration manager, used only to read the presets.
    uint32_t config_ = 0;
};

// Builds the server directly, because the fixture's StartWith demands a camera that starts. The
// error has to name the file as well as the field, so that whoever wrote the scenario can find the
// spot.
TEST(CameraPanoramaScenario, ABadSectionStopsTheStartNamingTheField) {
    TempDir dir;
    WriteFile(dir.File("scenario.json"), R"({"panorama": {"http": {"status": 200}}})");
    camera::CameraOptions options = TestCameraOptions();
    options.scenarioPath = dir.File("scenario.json").string();
    camera::CameraServer camera(options);
    std::string error;
    EXPECT_FALSE(camera.Start(&error));
    EXPECT_NE(error.find(options.scenarioPath), std::string::npos) << error;
    EXPECT_NE(error.find("panorama.http.status"), std::string::npos) << error;
}

TEST_F(CameraPanorama, WholeGenerationEndsInAJpegOfTheScenarioSize) {
    StartWith({{"durationMs", 1000}});
    EXPECT_EQ(ImageUrl(), "") << "no panorama before the first generation";
    EXPECT_EQ(Progress(), 0);
    EXPECT_EQ(RawHttpGet(camera_->Port(), "/kelomira/panorama-1.jpg").status, 404);

    std::string previousUrl;
    // The second round shows what one generation cannot: that the new file gets a new name and
    // that the old one is no longer served.
    for (int generation = 0; generation < 2; ++generation) {
        SCOPED_TRACE(generation);
        const auto before = Clock::now();
        EXPECT_EQ(Call(kStartRequest).ok, 1);
        // The sweep's 1000 ms and 2 s of slack for a slow machine. The lower bound after it has no
        // slack: the clock was read before the start was sent, so the time measured cannot be
        // shorter than the sweep.
        EXPECT_EQ(WaitForFullProgress(1000ms + 2s), 100);
        EXPECT_GE(Clock::now() - before, 1000ms) << "the sweep takes the scenario's duration";
        EXPECT_EQ(Call(kStopRequest).ok, 1);
        EXPECT_EQ(Progress(), 100) << "a stop after the end keeps the finished panorama";

        const std::string url = ImageUrl();
        EXPECT_TRUE(url.starts_with("/") && url.ends_with(".jpg")) << url;
        EXPECT_NE(url, previousUrl) << "each generation has a name of its own";
        std::optional<DecodedJpeg> picture = Download(url);
        ASSERT_TRUE(picture) << "not a valid JPEG";
        EXPECT_EQ(picture->width, 2400);
        EXPECT_EQ(picture->height, 600);
        if (!previousUrl.empty()) {
            EXPECT_EQ(RawHttpGet(camera_->Port(), previousUrl).status, 404);
        }
        previousUrl = url;
    }
    const std::vector<camera::RequestLogEntry> log = camera_->RequestLog();
    // After the loop previousUrl is the last generation's path, which Download has fetched. The
    // entry must hold the path and no other parameter.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const camera::RequestLogEntry& entry) {
        return entry.method == "http.get" && entry.params == json{{"path", previousUrl}};
    })) << "file requests appear in the request log";
}

TEST_F(CameraPanorama, StopMidWayLeavesNoPanorama) {
    // Long enough that the stop surely comes mid-way; that a stopped sweep never finishes later is a matter
    // of the sweep's own test.
    StartWith({{"durationMs", 2000}});
    EXPECT_EQ(Call(kStopRequest).ok, 1) << "a stop without a sweep is harmless";
    EXPECT_EQ(Call(kStartRequest).ok, 1);
    const auto deadline = Clock::now() + 5s;
    std::optional<int> progress;
    // Leaves at the first progress above 0, which a sweep of 2000 ms reaches after about 20 ms. A
    // failed request ends the loop too, since an empty optional does not equal 0, and the
    // assertion below then reports it.
    while ((progress = Progress()) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(progress);
    EXPECT_GT(*progress, 0);
    EXPECT_EQ(Call(kStopRequest).ok, 1);
    // A sweep that had finished would still show 100 after a stop, so the 0 also confirms that the
    // stop came in time.
    EXPECT_EQ(Progress(), 0) << "the sweep ended";
    EXPECT_EQ(ImageUrl(), "");
}

TEST_F(CameraPanorama, InjectedFailureMidWayFailsTheProgressRequest) {
    // 40 percent of 800 ms: the failure comes about 320 ms after the start.
    StartWith({{"durationMs", 800}, {"failAtProgress", 40}});
    EXPECT_EQ(Call(kStartRequest).ok, 1);
    const auto deadline = Clock::now() + 5s;
    // Declared outside the loop because the checks below read the reply that ended it.
    RequestResult result;
    while (Clock::now() < deadline) {
        result = Call(kProgressRequest);
        if (result.ok != 1) {
            break;
        }
        int32_t progress = -1;
        int used = 0;
        QRX_CLIENT_ParseData("getKeloMiraState", result.reply.c_str(), &progress, sizeof progress, &used);
        EXPECT_LT(progress, 40) << "no progress at or after the failure is reported";
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(result.ok, 0);
    // The failure seen from both ends: the client library's own error first, then the code in the
    // camera's reply.
    EXPECT_EQ(result.error, MORVANE_ERR_DEVICE_ERROR);
    EXPECT_EQ(ErrorCodeOf(result.reply), camera::RpcInjectedFault) << result.reply;
    EXPECT_FALSE(Progress()) << "the failure lasts until the sweep is stopped";
    EXPECT_EQ(ImageUrl(), "");

    EXPECT_EQ(Call(kStopRequest).ok, 1);
    EXPECT_EQ(Progress(), 0);
    EXPECT_EQ(Call(kStartRequest).ok, 1);
    // Asked right after the start, well before the 320 ms at which this sweep fails in its turn.
    EXPECT_TRUE(Progress()) << "a new sweep starts afresh";
}

TEST_F(CameraPanorama, MethodsAnswerOnlyTheGeneratorObject) {
    StartWith({{"durationMs", 1}});  // any sweep that started would be finished at once
    for (const char* pattern : {kStartRequest, kStopRequest, kProgressRequest, kImageInfoRequest}) {
        SCOPED_TRACE(pattern);
        // The number next to the generator's own id: well-formed and not zero, so only a
        // comparison with the real id refuses it.
        RequestResult result = Request(handle_, Format(pattern, kmc_ + 1));
        EXPECT_EQ(result.ok, 0);
        EXPECT_EQ(ErrorCodeOf(result.reply), camera::RpcUnknownObject) << result.reply;
    }
    // A request with no "object" at all gets the same error as one with a wrong id.
    RequestResult unaddressed =
        Request(handle_, R"({"method":"keloMiraControl.startGenerateKeloMira","params":null})");
    EXPECT_EQ(ErrorCodeOf(unaddressed.reply), camera::RpcUnknownObject) << unaddressed.reply;
    // ImageUrl asks the right object. With a sweep of 1 ms, a start that had been let through
    // would have left a panorama by now.
    EXPECT_EQ(ImageUrl(), "") << "a misaddressed start started nothing";
}

TEST_F(CameraPanorama, WebServerFaults) {
    StartWith({{"ready", true}, {"width", 640}, {"height", 480}, {"http", {{"status", 500}}}});
    // The URL comes over the log-in session, so the web server's status 500 does not touch it.
    const std::string url = ImageUrl();
    ASSERT_TRUE(url.ends_with(".jpg")) << "the scenario's panorama exists without a generation: " << url;
    // The file as the camera holds it, against which each reply's body is compared byte by byte.
    const std::string jpeg = *camera_->Panorama()->CurrentFile().jpeg;
    // Keeps the cases below meaningful: a cut after 1000 bytes must really lose something.
    ASSERT_GT(jpeg.size(), 4000u);

    using camera::PanoramaHttpFault;
    const struct {
        const char* name;
        std::optional<PanoramaHttpFault> fault;  // nullopt: the scenario's
        int status;
        // The length the header must state; empty when there must be no such header.
        std::optional<std::size_t> contentLength;
        std::size_t bodyBytes;  // for 200: how much of the file arrives
        bool chunked;
        // The slow case sends a quarter of the file plus one byte at a time. A file of 4001 bytes
        // goes out as 1001, 1001, 1001 and 998, with three pauses of 100 ms between them, so at
        // least 300 ms pass. Without the extra byte there could be a fifth piece.
        std::chrono::milliseconds atLeast;
    } cases[] = {
        {"the scenario's status", std::nullopt, 500, {}, 0, false, 0ms},
        {"served whole", HttpFault(0, false, {}), 200, jpeg.size(), jpeg.size(), false, 0ms},
        {"not found", HttpFault(404, false, {}), 404, {}, 0, false, 0ms},
        {"without Content-Length", HttpFault(0, true, {}), 200, {}, jpeg.size(), true, 0ms},
        {"cut short", HttpFault(0, false, 1000), 200, jpeg.size(), 1000, false, 0ms},
        {"cut before the body", HttpFault(0, false, 0), 200, jpeg.size(), 0, false, 0ms},
        {"cut without Content-Length", HttpFault(0, true, 1000), 200, {}, 1000, true, 0ms},
        {"slowly", HttpFault(0, false, {}, jpeg.size() / 4 + 1, 100), 200, jpeg.size(), jpeg.size(), false,
         300ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row sets nothing and so meets the fault from the scenario. It has to stay
        // first, since SetHttpFault replaces that fault for the rows after it.
        if (c.fault) {
            camera_->Panorama()->SetHttpFault(*c.fault);
        }
        const auto before = Clock::now();
        // Read with the raw client, which hands over the part that arrived when a transfer breaks
        // off; an ordinary HTTP client reports an error instead.
        const RawHttpResponse response = RawHttpGet(camera_->Port(), url);
        EXPECT_GE(Clock::now() - before, c.atLeast);
        EXPECT_EQ(response.status, c.status);
        if (c.status != 200) {
            continue;
        }
        EXPECT_EQ(response.headers.at("content-type"), "image/jpeg");
        // A cut reply still announces the full size, and the gap between the two numbers is how a
        // client can tell.
        EXPECT_EQ(response.ContentLength(), c.contentLength);
        EXPECT_EQ(response.Has("transfer-encoding"), c.chunked);
        EXPECT_EQ(response.body, jpeg.substr(0, c.bodyBytes));
        // Without a Content-Length the missing last chunk is the only sign of a cut, so the
        // transfer may count as complete only when the whole file came.
        EXPECT_EQ(response.chunkedComplete, c.chunked && c.bodyBytes == jpeg.size());
    }

    // Ends the slow sending of the last row, so a 404 below can come only from the path.
    camera_->Panorama()->SetHttpFault({});
    // The path must match exactly: the panorama's own name with one letter more is as unknown as
    // the name of a generation that has not been made.
    for (const std::string& unknown :
         {std::string("/"), url + "x", std::string("/kelomira/panorama-2.jpg")}) {
        EXPECT_EQ(RawHttpGet(camera_->Port(), unknown).status, 404) << unknown;
    }
    // One request for each row and the three unknown paths, 11 in all; those answered with 404 or
    // 500 count too.
    EXPECT_EQ(camera_->CountRequests("http.get"), std::size(cases) + 3) << "every file request is logged";
}

TEST_F(CameraPanorama, UrlPathMayLackJpg) {
    StartWith({{"ready", true}, {"urlExtension", ".png"}});
    const std::string url = ImageUrl();
    EXPECT_EQ(url.find(".jpg"), std::string::npos) << url;
    EXPECT_TRUE(url.ends_with(".png")) << url;
    EXPECT_TRUE(Download(url)) << "the file is still served, under that name";
}

TEST_F(CameraPanorama, StoppingTheCameraEndsASlowTransferAtOnce) {
    // One byte every 10 s: the transfer would last for hours, so it is surely still running when
    // the camera stops.
    StartWith({{"ready", true}, {"http", {{"bytesPerInterval", 1}, {"intervalMs", 10000}}}});
    const std::string url = ImageUrl();
    // Written by the client thread and read only after the join, so it needs no lock.
    RawHttpResponse response;
    std::thread client([&] { response = RawHttpGet(camera_->Port(), url, 30000); });
    const auto deadline = Clock::now() + 5s;
    // Waits until the camera has logged the request; a stop before that would not meet a transfer
    // at all.
    while (camera_->CountRequests("http.get") == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    const auto before = Clock::now();
    camera_->Stop();
    // Less than one interval of 10 s, so the stop has to wake the sending thread and cannot just
    // wait for its next byte.
    EXPECT_LT(Clock::now() - before, 3s);
    client.join();
    // The rest of the file must not be pushed out on the way down: the client is left with the few
    // bytes sent so far.
    EXPECT_LT(response.body.size(), 10u);
}

// The picture is drawn with the point requests' projection: the marker of each preset lies at the centre of
// the box getKeloMiraPoints gives for the preset's position, scaled from the 4800 x 1200 frame to the image.
TEST_F(CameraPanorama, PresetMarkersSitInTheBoxesThePointRequestGives) {
    // The second case changes what the projection depends on. Its tilt limits differ from the
    // default camera's, and the square picture scales the axes differently: 900 / 4800 is 0.1875
    // across and 900 / 1200 is 0.75 down. A marker drawn with one scale for both, or with fixed
    // limits, would miss its box.
    const struct {
        const char* name;
        json panorama;
        json scenario;
    } cases[] = {
        {"default camera", {{"ready", true}}, json::object()},
        {"square picture, other limits",
         {{"ready", true}, {"width", 900}, {"height", 900}},
         {{"limits", {{"tiltMin", -30}, {"tiltMax", 60}}},
          {"presets",
           {{{"Index", 1}, {"Name", "Near"}, {"Position", {45.0, 50.0, 2.0}}},
            {{"Index", 4}, {"Name", "Far"}, {"Position", {200.0, -20.0, 4.0}}},
            {{"Index", 9}, {"Name", "Edge"}, {"Position", {350.0, 0.0, 2.0}}}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(c.panorama, c.scenario);
        // One list serves three steps: it takes the presets from the configuration, is packed as
        // the point request, and is then overwritten with the reply that holds the boxes.
        auto list = std::make_unique<PointList>();
        RequestResult presets = Request(handle_, Format(kPresetConfigRequest, config_), 51200);
        int used = 0;
        ASSERT_EQ(QRX_CLIENT_ParseData("PtzPreset", presets.reply.c_str(), list.get(), sizeof *list, &used),
                  1);
        ASSERT_GT(list->count, 0);

        // The list was filled from the configuration manager's reply, but the point request goes
        // to the generator and must carry its id.
        list->objectId = kmc_;
        std::vector<char> text(kPointListBuffer);
        ASSERT_GT(QRX_CLIENT_PacketData("getKeloMiraPoints", list.get(), sizeof *list, text.data(),
                                        kPointListBuffer),
                  0);
        RequestResult points = Request(handle_, text.data(), kPointListBuffer);
        ASSERT_EQ(
            QRX_CLIENT_ParseData("getKeloMiraPoints", points.reply.c_str(), list.get(), sizeof *list, &used),
            1);

        std::optional<DecodedJpeg> picture = Download(ImageUrl());
        ASSERT_TRUE(picture);
        // The divisors are floating point on purpose: with whole numbers 2400 / 4800 would be 0.
        const double scaleX = picture->width / 4800.0;
        const double scaleY = picture->height / 1200.0;
        // JPEG is lossy and blurs the marker's colour towards its surroundings, so this asks for
        // much red and blue and little green and not for one exact colour.
        auto magenta = [&](int x, int y) {
            const uint8_t* pixel = picture->Pixel(x, y);
            return pixel[0] > 200 && pixel[1] < 90 && pixel[2] > 200;
        };
        for (int i = 0; i < list->count; ++i) {
            SCOPED_TRACE("preset " + std::to_string(list->entries[i].number));
            const QrxRect& box = list->entries[i].box;
            const double left = box.left * scaleX, right = box.right * scaleX;
            const double top = box.top * scaleY, bottom = box.bottom * scaleY;
            const double centreX = (left + right) / 2, centreY = (top + bottom) / 2;
            // Where the marker is: the magenta pixels near the box's centre.
            const int reach = picture->height / 60 + 6;
            double sumX = 0, sumY = 0;
            int count = 0;
            for (int y = std::max(0, int(centreY) - reach);
                 y <= std::min(picture->height - 1, int(centreY) + reach); ++y) {
                for (int x = std::max(0, int(centreX) - reach);
                     x <= std::min(picture->width - 1, int(centreX) + reach); ++x) {
                    if (magenta(x, y)) {
                        // A magenta pixel in the window but outside the box fails by itself, even
                        // when the average would still come out near the centre.
                        EXPECT_TRUE(x >= left && x <= right && y >= top && y <= bottom) << x << ", " << y;
                        sumX += x;
                        sumY += y;
                        ++count;
                    }
                }
            }
            // Fewer than 20 pixels are taken for no marker. It has to be an ASSERT, because the
            // averages below divide by the count.
            ASSERT_GE(count, 20) << "no marker near (" << centreX << ", " << centreY << ")";
            // The average position of the marker's pixels is its centre. Two pixels of tolerance
            // allow for rounding in the box and the drawing and for pixels lost to the
            // compression.
            EXPECT_NEAR(sumX / count, centreX, 2.0);
            EXPECT_NEAR(sumY / count, centreY, 2.0);
        }
    }
}

}  // namespace
}  // namespace kelomira::testing
