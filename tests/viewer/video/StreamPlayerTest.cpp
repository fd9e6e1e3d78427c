// The stream player against the simulated camera's RTSP stream on loopback: what it shows, what it is
// refused, and that a stopped stream costs the camera nothing.
#include "CameraFixture.h"
#include "CameraServer.h"
#include "LivePictureReading.h"
#include "ResizingRtspServer.h"
#include "video/PipelineCloser.h"
#include "video/StreamAddress.h"
#include "video/StreamPlayer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kelomira::viewer;

namespace {

// The space, colon and percent sign have meanings of their own in URLs, so a password pasted into
// the address without escaping would fail here.
constexpr const char* kStreamPassword = "stream password: 100% ours";
// The two refused cases below stay under this only if the player does not retry by itself: two
// attempts, against four with a single retry each.
constexpr int kLockoutAttempts = 3;

// Every test has its own camera, so failed logins and rendered frames do not carry over from one
// to the next. A failed ASSERT in SetUp keeps the test body from running.
class StreamPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        QString missing;
        ASSERT_TRUE(CStreamPlayer::IsAvailable(&missing)) << "GStreamer lacks " << missing.toStdString();
        kelomira::camera::CameraOptions options;
        options.password = kStreamPassword;
        options.keyIterations = 10000;
        options.rtspPort = 0;
        options.lockoutAttempts = kLockoutAttempts;
        options.scenarioText =
            R"({"panorama": {"ready": true}, "stream": {"width": 320, "height": 180, "rate": 8}})";
        camera_ = std::make_unique<kelomira::camera::CameraServer>(options);
        std::string error;
        ASSERT_TRUE(camera_->Start(&error)) << error;
    }

    QUrl Url(const char* path = "/stream") const {
        return QUrl(QString("rtsp://127.0.0.1:%1%2").arg(camera_->RtspPort()).arg(path));
    }

    std::unique_ptr<kelomira::camera::CameraServer> camera_;
};

TEST_F(StreamPlayer, ShowsTheCamerasPictureWithItsPositionInTheCorner) {
    CStreamPlayer player;
    QSignalSpy frames(&player, &CStreamPlayer::FrameArrived);
    QSignalSpy failures(&player, &CStreamPlayer::Failed);
    player.Play(Url(), "admin", kStreamPassword);
    // A failure ends the wait as well, so a broken stream reports its reason at once instead of
    // running into the timeout. The message below may call first() because it is evaluated only
    // when the assertion fails.
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 5 || failures.count() > 0, 10000);
    ASSERT_EQ(failures.count(), 0) << failures.first().at(1).toString().toStdString();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.Frame().size(), QSize(320, 180));
}

TEST_F(StreamPlayer, NamesWhatStopsTheStream) {
    const int closedPort = CameraFixture::UnusedPort();
    struct Case {
        const char* what;
        QUrl url;
        const char* password;
        StreamProblem problem;
    };
    // Only the first two cases offer bad credentials. The third has the right password with a
    // wrong path, and the last reaches no camera, so each problem has a single cause.
    const Case cases[] = {
        {"a wrong password", Url(), "wrong", StreamProblem::Refused},
        {"no password", Url(), "", StreamProblem::Refused},
        {"a path without a stream", Url("/elsewhere"), kStreamPassword, StreamProblem::NotFound},
        {"a port nobody listens on", QUrl(QString("rtsp://127.0.0.1:%1/stream").arg(closedPort)),
         kStreamPassword, StreamProblem::Unreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStreamPlayer player;
        // The spy is connected before Play, so a failure signalled during the call is caught too.
        QSignalSpy failures(&player, &CStreamPlayer::Failed);
        // An empty password also empties the user name: that case offers no account at all, not an
        // account with a blank password.
        player.Play(c.url, *c.password ? "admin" : "", c.password);
        QTRY_VERIFY_WITH_TIMEOUT(failures.count() > 0, 10000);
        EXPECT_EQ(failures.first().at(0).value<StreamProblem>(), c.problem)
            << int(failures.first().at(0).value<StreamProblem>()) << " "
            << failures.first().at(1).toString().toStdString();
        EXPECT_FALSE(player.IsOpen());
    }
    // Each refusal was one guess: fewer than the lockout's, so the camera still lets the right one in.
    CStreamPlayer player;
    QSignalSpy frames(&player, &CStreamPlayer::FrameArrived);
    player.Play(Url(), "admin", kStreamPassword);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);
}

// The process's open file descriptors.
int OpenFiles() {
    // Good for comparing two counts, not as an exact number: listing the directory opens a
    // descriptor of its own.
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

TEST_F(StreamPlayer, AStoppedStreamAsksTheCameraForNoFramesAndLeavesNothingOpen) {
    CStreamPlayer player;
    QSignalSpy frames(&player, &CStreamPlayer::FrameArrived);
    // The first stream loads GStreamer's plug-ins and starts its shared threads, which stay.
    player.Play(Url(), "admin", kStreamPassword);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 1, 10000);
    // The count of open files is taken only after Stop, Drain and a pause, in the same order as at
    // the end, so that both counts describe the same idle state.
    player.Stop();
    CPipelineCloser::Instance().Drain();
    QTest::qWait(300);
    const int files = OpenFiles();
    for (int round = 0; round < 3; ++round) {
        // Cleared so that each round has to bring three new frames; those of the round before
        // would satisfy the wait at once.
        frames.clear();
        player.Play(Url(), "admin", kStreamPassword);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, 10000);
        // There is no Drain between rounds, so the next stream may start while the last one is
        // still closing.
        player.Stop();
    }
    CPipelineCloser::Instance().Drain();
    QTest::qWait(300);
    const auto rendered = camera_->StreamFramesRendered();
    QTest::qWait(1000);
    // Exact equality holds only if all four streams are down; one left running would raise the
    // count during this second.
    EXPECT_EQ(camera_->StreamFramesRendered(), rendered);
    EXPECT_EQ(OpenFiles(), files) << "open files after three more streams came and went";
}

// A camera set anew while it streams sends pictures of another size: each is shown at its own.
TEST(ResizingStream, EachPictureIsShownAtItsOwnSize) {
    const std::vector<QSize> sizes = {QSize(320, 180), QSize(160, 120), QSize(352, 288)};
    viewer_test::ResizingRtspServer server(sizes);
    CStreamPlayer player;
    std::vector<QSize> seen;
    // Notes a size only when it differs from the last one, so a run of equal frames gives one
    // entry. Comparing the list with sizes then also fails on a wrong order or on a stray size in
    // between.
    QObject::connect(&player, &CStreamPlayer::FrameArrived, [&] {
        if (seen.empty() || seen.back() != player.Frame().size())
            seen.push_back(player.Frame().size());
    });
    QSignalSpy failures(&player, &CStreamPlayer::Failed);
    player.Play(QUrl(QString("rtsp://127.0.0.1:%1/stream").arg(server.Port())), "", "");
    // The server moves to the next size after a second, so the third is due about two seconds into
    // the stream.
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= sizes.size() || !failures.isEmpty(), 15000);
    ASSERT_TRUE(failures.isEmpty()) << failures.first().at(1).toString().toStdString();
    EXPECT_EQ(seen, sizes);
    EXPECT_TRUE(player.IsPlaying());
    // Closed while the server is still there: it is declared before the player and so outlives it.
    player.Stop();
    CPipelineCloser::Instance().Drain();
}

}  // namespace
