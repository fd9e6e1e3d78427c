// The panorama's pieces on their own: the sweep over time, the scenario section, and pictures of any size.
#include <gtest/gtest.h>

#include <chrono>

#include "JpegTestDecode.h"
#include "panorama/GenerationSweep.h"
#include "panorama/JpegEncoder.h"
#include "panorama/PanoramaPicture.h"
#include "panorama/PanoramaSettings.h"
#include "services/CameraSetup.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using camera::GenerationSweep;
using nlohmann::json;
using Phase = GenerationSweep::Phase;

// Taken once, as the zero point for the sweeps below. A sweep is told the time through its
// arguments, so the tests can name exact milliseconds and need no sleeping.
const GenerationSweep::TimePoint t0 = GenerationSweep::Clock::now();

// What a sweep shows after it was moved to one moment.
struct Reading {
    Phase phase;
    int progress;
};

// CurrentPhase and Progress take no time and tell the state as of the last Advance, so Advance has
// to come first. Its result, whether the sweep has just finished, is dropped here; tests that need
// it call Advance themselves.
Reading At(GenerationSweep& sweep, std::chrono::milliseconds offset) {
    sweep.Advance(t0 + offset);
    return {sweep.CurrentPhase(), sweep.Progress()};
}

TEST(GenerationSweep, ProgressRunsWithTheClockAndFinishesOnce) {
    GenerationSweep sweep(1000ms, std::nullopt);
    EXPECT_EQ(At(sweep, 5000ms).phase, Phase::Idle) << "nothing runs before a start";
    EXPECT_EQ(sweep.Progress(), 0);

    sweep.Start(t0);
    // Progress is the elapsed share in percent, rounded down: 9 of 1000 ms is 0.9 and gives 0, 999
    // ms gives 99, and 100 comes only with the end. Long after the end it stays at 100. One sweep
    // runs through all rows, so their times must rise.
    const struct {
        std::chrono::milliseconds at;
        Phase phase;
        int progress;
    } cases[] = {{0ms, Phase::Sweeping, 0},      {9ms, Phase::Sweeping, 0},
                 {500ms, Phase::Sweeping, 50},   {999ms, Phase::Sweeping, 99},
                 {1000ms, Phase::Finished, 100}, {60000ms, Phase::Finished, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.count());
        const Reading reading = At(sweep, c.at);
        EXPECT_EQ(reading.phase, c.phase);
        EXPECT_EQ(reading.progress, c.progress);
    }
    EXPECT_FALSE(sweep.Advance(t0 + 70s)) << "a finished sweep reports its end only once";

    // The loop above dropped the result that reported the end, so a second sweep shows it: true at
    // the first Advance past the end, even 2 s late, and false after that.
    GenerationSweep once(1000ms, std::nullopt);
    once.Start(t0);
    EXPECT_TRUE(once.Advance(t0 + 3s));
    EXPECT_FALSE(once.Advance(t0 + 4s));
}

TEST(GenerationSweep, StopAndRestart) {
    GenerationSweep sweep(1000ms, std::nullopt);
    EXPECT_FALSE(sweep.Stop(t0)) << "a stop without a sweep is harmless";
    EXPECT_EQ(sweep.CurrentPhase(), Phase::Idle);

    sweep.Start(t0);
    EXPECT_EQ(At(sweep, 300ms).progress, 30);
    // Stop returns whether it found the sweep finished. At 400 of 1000 ms it did not, so the sweep
    // is given up and goes back to Idle with progress 0.
    EXPECT_FALSE(sweep.Stop(t0 + 400ms));
    EXPECT_EQ(At(sweep, 2000ms).phase, Phase::Idle) << "a stopped sweep never finishes";
    EXPECT_EQ(sweep.Progress(), 0);

    // A start while sweeping begins again from 0.
    sweep.Start(t0);
    EXPECT_EQ(At(sweep, 700ms).progress, 70);
    // The restart moves the zero point to 700 ms. At 1200 ms only 500 ms have run, hence 50;
    // without the restart the sweep would be finished by then.
    sweep.Start(t0 + 700ms);
    EXPECT_EQ(At(sweep, 1200ms).progress, 50);

    // A stop after the sweep's time is up finishes it, even when nobody asked in between, and keeps 100.
    EXPECT_TRUE(sweep.Stop(t0 + 1700ms));
    // The restarted sweep runs from 700 to 1700 ms and was last asked at 1200 ms. Stop therefore
    // has to bring it up to date before it ends it, and a stop exactly on the end counts as
    // finished.
    EXPECT_EQ(sweep.CurrentPhase(), Phase::Finished);
    EXPECT_EQ(sweep.Progress(), 100);
}

TEST(GenerationSweep, FailsOnceItReachesTheFailureProgress) {
    // With a sweep of 1000 ms, 50 percent is reached at 500 ms and not yet at 499 ms. A failure at
    // 0 leaves no good moment, so that row has a negative lastGood. A failure at 100 falls
    // together with the end, and the failure wins.
    const struct {
        const char* name;
        int failAt;
        std::chrono::milliseconds lastGood;  // negative: none
        std::chrono::milliseconds failed;
    } cases[] = {
        {"mid-way", 50, 499ms, 500ms},
        {"at once", 0, -1ms, 0ms},
        {"instead of finishing", 100, 999ms, 1000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GenerationSweep sweep(1000ms, c.failAt);
        for (int round = 0; round < 2; ++round) {  // a new start fails again
            sweep.Start(t0);
            if (c.lastGood >= 0ms) {
                EXPECT_EQ(At(sweep, c.lastGood).phase, Phase::Sweeping);
            }
            EXPECT_EQ(At(sweep, c.failed).phase, Phase::Failed);
            // The progress stays at the failure's value, whatever the clock says afterwards.
            EXPECT_EQ(sweep.Progress(), c.failAt);
            EXPECT_FALSE(sweep.Advance(t0 + 5s));
            EXPECT_EQ(sweep.CurrentPhase(), Phase::Failed) << "a failed sweep neither finishes nor recovers";
            // A stop of a failed sweep reports no finish and clears it to Idle and 0, which is
            // where the second round starts from.
            EXPECT_FALSE(sweep.Stop(t0 + 5s));
            EXPECT_EQ(sweep.CurrentPhase(), Phase::Idle);
            EXPECT_EQ(sweep.Progress(), 0);
        }
    }
}

TEST(PanoramaSettings, ReadsEveryOption) {
    const json scenario = {{"panorama",
                            {{"durationMs", 1200},
                             {"width", 800},
                             {"height", 800},
                             {"ready", true},
                             {"urlExtension", ".png"},
                             {"failAtProgress", 30},
                             {"failError", {{"code", 7}, {"message", "Motor stalled"}}},
                             {"http",
                              {{"status", 500},
                               {"chunked", true},
                               {"cutAfterBytes", 0},
                               {"bytesPerInterval", 100},
                               {"intervalMs", 20}}}}}};
    std::string error;
    std::optional<camera::PanoramaSettings> settings = camera::ReadPanoramaSettings(scenario, &error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->durationMs, 1200);
    EXPECT_EQ(settings->width, 800);
    EXPECT_EQ(settings->height, 800);
    EXPECT_TRUE(settings->readyAtStart);
    EXPECT_EQ(settings->urlExtension, ".png");
    EXPECT_EQ(settings->failAtProgress, 30);
    EXPECT_EQ(settings->failCode, 7);
    EXPECT_EQ(settings->failMessage, "Motor stalled");
    EXPECT_EQ(settings->http.status, 500);
    EXPECT_TRUE(settings->http.chunked);
    EXPECT_EQ(settings->http.cutAfterBytes, 0u) << "a cut after 0 bytes is a cut, not no cut";
    EXPECT_EQ(settings->http.bytesPerInterval, 100u);
    EXPECT_EQ(settings->http.intervalMs, 20);

    // Without a "panorama" section the defaults hold. The same variable is assigned again, so a
    // value left over from the full section above would show.
    settings = camera::ReadPanoramaSettings(json::object(), &error);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->durationMs, 8000);
    EXPECT_EQ(settings->width, 2400);
    EXPECT_EQ(settings->height, 600);
    EXPECT_FALSE(settings->readyAtStart);
    EXPECT_EQ(settings->urlExtension, ".jpg");
    EXPECT_FALSE(settings->failAtProgress);
    EXPECT_EQ(settings->failCode, 0x10020001) << "the default code of an injected fault";
    // Status 0 means that no status is forced, and an empty cutAfterBytes that the file is not
    // cut.
    EXPECT_EQ(settings->http.status, 0);
    EXPECT_FALSE(settings->http.cutAfterBytes);
}

TEST(PanoramaSettings, BadValuesAreRefusedNamingTheField) {
    // The section is JSON text and the field a piece of the expected error. Three rows break a
    // rule between values and expect words of that rule: too many pixels though each side is
    // allowed, failError without failAtProgress, and bytesPerInterval without intervalMs. Keys the
    // reader does not know are refused as well, so a misspelled option cannot pass unnoticed.
    const struct {
        const char* section;
        const char* field;
    } cases[] = {
        {R"([])", "panorama:"},
        {R"({"colour": 1})", "panorama.colour"},
        {R"({"durationMs": 0})", "panorama.durationMs"},
        {R"({"durationMs": 1.5})", "panorama.durationMs"},
        {R"({"width": 0})", "panorama.width"},
        {R"({"height": 16385})", "panorama.height"},
        {R"({"width": 16384, "height": 16384})", "pixels"},
        {R"({"ready": 1})", "panorama.ready"},
        {R"({"urlExtension": "/../x"})", "panorama.urlExtension"},
        {R"({"urlExtension": 4})", "panorama.urlExtension"},
        {R"({"failAtProgress": 101})", "panorama.failAtProgress"},
        {R"({"failError": true})", "needs failAtProgress"},
        {R"({"failAtProgress": 5, "failError": {"code": "x"}})", "panorama.failError"},
        {R"({"http": {"status": 200}})", "panorama.http.status"},
        {R"({"http": {"cutAfterBytes": -1}})", "panorama.http.cutAfterBytes"},
        {R"({"http": {"bytesPerInterval": 10}})", "go together"},
        {R"({"http": {"intervalMs": 0}})", "panorama.http.intervalMs"},
        {R"({"http": {"gzip": true}})", "panorama.http.gzip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // A new text for each row, so that a message from the row before cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(camera::ReadPanoramaSettings({{"panorama", json::parse(c.section)}}, &error));
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

TEST(PanoramaPicture, EncodesAValidJpegOfAnySize) {
    const camera::CameraSetup setup = camera::CameraSetup::Default();
    // JPEG codes whole blocks of at least 8 x 8 pixels. Sizes such as 1 x 1, 7 x 1000 and 4801 x
    // 13 end inside a block, so the encoder has to fill up the edge and still write the true size.
    const struct {
        int width;
        int height;
    } sizes[] = {{2400, 600}, {600, 600}, {1, 1}, {7, 1000}, {4801, 13}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        std::optional<std::string> jpeg = camera::EncodeJpeg(
            camera::RenderPanorama(size.width, size.height, setup.limits, setup.presets), 90);
        ASSERT_TRUE(jpeg);
        std::optional<DecodedJpeg> decoded = DecodeJpeg(*jpeg);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, size.width);
        EXPECT_EQ(decoded->height, size.height);
    }
    EXPECT_FALSE(DecodeJpeg(camera::EncodeJpeg(camera::RgbImage(64, 64), 90)->substr(0, 300)))
        << "the decoder must notice a cut file, or the HTTP tests could not tell";
}

}  // namespace
}  // namespace kelomira::testing
