// The live pane in video mode against the simulated camera: the stream in place of pictures, pictures
// while the stream is refused, nothing asked of the camera while the pane is hidden, and the stream back
// after the camera comes back.
#include "CameraServer.h"
#include "LivePicturePane.h"
#include "LivePictureReading.h"
#include "video/PipelineCloser.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kelomira::viewer;
using viewer_test::CountSnapshotRequests;

namespace {

constexpr const char* kVideoPassword = "video password";

// Port 0 leaves the choice to the camera, and the URLs below ask it for the result; a restart
// passes the earlier port instead. A failed start is only an EXPECT, because ASSERT cannot be used
// in a function that returns a value.
std::unique_ptr<kelomira::camera::CameraServer> StartStreamingCamera(int rtspPort = 0,
                                                                     const char* password = kVideoPassword) {
    kelomira::camera::CameraOptions options;
    options.password = password;
    options.keyIterations = 10000;
    options.rtspPort = rtspPort;
    options.scenarioText =
        R"({"panorama": {"ready": true}, "stream": {"width": 320, "height": 180, "rate": 8}})";
    auto camera = std::make_unique<kelomira::camera::CameraServer>(options);
    std::string error;
    EXPECT_TRUE(camera->Start(&error)) << error;
    return camera;
}

// The stream and the snapshots have separate ports on the same camera, which lets a test point the
// pane at one camera for pictures and at another for video.
QString StreamUrl(const kelomira::camera::CameraServer& camera) {
    return QString("rtsp://127.0.0.1:%1/stream").arg(camera.RtspPort());
}

QString SnapshotUrl(const kelomira::camera::CameraServer& camera) {
    return QString("http://127.0.0.1:%1/snapshot.jpg").arg(camera.Port());
}

// Each test gets a fresh camera and a pane already in video mode, without addresses until the test
// sets them. The pane is declared after the camera and so is destroyed first, while the camera it
// talks to still exists.
class LiveVideo : public ::testing::Test {
protected:
    void SetUp() override {
        camera_ = StartStreamingCamera();
        pane_.resize(320, 180 + pane_.CaptionHeight());
        pane_.SetRate(CLivePicturePane::kVideo);
        pane_.show();
        // A pane that is not on screen asks for no frames, so a test that went on before this
        // could wait for a stream that has no reason to start.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane_));
    }

    // The stream's frames the camera rendered, once what the pane closed is down.
    std::uint64_t SettledFrames() {
        // Drain comes before the pause: a pipeline still closing could go on drawing frames, and
        // the number read here is later compared for equality.
        CPipelineCloser::Instance().Drain();
        QTest::qWait(200);
        return camera_->StreamFramesRendered();
    }

    std::unique_ptr<kelomira::camera::CameraServer> camera_;
    CLivePicturePane pane_;
};

TEST_F(LiveVideo, PlaysTheStreamInPlaceOfPicturesAndShowsTheCamerasPosition) {
    pane_.SetSource(SnapshotUrl(*camera_), "admin", kVideoPassword);
    pane_.SetStream(StreamUrl(*camera_));
    QTRY_VERIFY_WITH_TIMEOUT(pane_.FramesShown() >= 10, 10000);
    EXPECT_TRUE(pane_.IsPlayingVideo());
    EXPECT_EQ(pane_.VideoProblem(), StreamProblem::None);
    // The picture keeps the stream's own size, even though the place for it inside the frame line
    // is two pixels smaller each way at the fixture's size.
    EXPECT_EQ(pane_.Picture().size(), QSize(320, 180));
    // Compression blurs the small glyphs of a frame now and then: one frame that reads is enough.
    std::optional<viewer_test::CornerPosition> corner;
    // The assignment sits inside the condition, so every retry reads the latest picture and the
    // first one that can be read stays in corner for the check that follows.
    QTRY_VERIFY_WITH_TIMEOUT((corner = viewer_test::ReadCornerPosition(pane_.Picture())).has_value(), 5000);
    EXPECT_DOUBLE_EQ(corner->pan, 180.0);
    // Snapshots may have been fetched before the video started, so the count is taken now and must
    // merely stop growing.
    const int pictures = CountSnapshotRequests(*camera_);
    QTest::qWait(1000);
    EXPECT_EQ(CountSnapshotRequests(*camera_), pictures) << "no pictures while the video plays";
    // The picture on screen is the stream's, not the empty pane's.
    const QImage shown = pane_.grab().toImage();
    EXPECT_NE(shown.pixel(160, 150), QColor(0x2a, 0x2f, 0x35).rgb());
}

// A frame covers the picture's place inside the frame line, nothing filled under it: copied pixel for pixel
// at the stream's size, scaled at any other.
TEST_F(LiveVideo, AFrameFillsThePictureInsideTheFrameLineAtAnySize) {
    pane_.SetSource(SnapshotUrl(*camera_), "admin", kVideoPassword);
    pane_.SetStream(StreamUrl(*camera_));
    QTRY_VERIFY_WITH_TIMEOUT(pane_.FramesShown() >= 3, 10000);
    // The last two sizes do not have the stream's proportions: 401 by 233 and 250 by 140 against
    // 320 by 180. A picture fitted with its proportions kept would leave bars and fail at the
    // corners.
    const struct {
        const char* name;
        QSize inner;
    } cases[] = {{"the stream's size", {320, 180}}, {"larger", {401, 233}}, {"smaller", {250, 140}}};
    for (const auto& size : cases) {
        SCOPED_TRACE(size.name);
        // One pixel of frame line on each side, then the caption below: for 320 by 180 the pane is
        // 322 wide and 182 plus the caption high.
        pane_.resize(size.inner.width() + 2, size.inner.height() + 2 + pane_.CaptionHeight());
        const QImage shown = pane_.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Taken straight after the grab with no wait between, so that the frame compared is the
        // one just painted.
        const QImage frame = pane_.Picture();
        const QRect inner(QPoint(1, 1), size.inner);
        for (const QPoint corner :
             {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
            EXPECT_NE(shown.pixel(corner), QColor(0x2a, 0x2f, 0x35).rgb()) << corner.x() << "," << corner.y();
            EXPECT_NE(shown.pixel(corner), CLivePicturePane::kFrameColour) << corner.x() << "," << corner.y();
        }
        EXPECT_EQ(shown.pixel(0, 0), CLivePicturePane::kFrameColour);
        // QRect's right() is the last column inside: for a width of 320 starting at 1 it is 320,
        // so the frame line is expected at 321, the pane's last column.
        EXPECT_EQ(shown.pixel(inner.right() + 1, inner.bottom() + 1), CLivePicturePane::kFrameColour);
        // Scaling changes pixels, so only the unscaled case can be compared exactly.
        if (size.inner == frame.size())
            EXPECT_EQ(shown.copy(inner), frame.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(LiveVideo, PicturesServeWhileTheStreamIsRefusedAndTheReasonIsShown) {
    // The stream of another camera, which the tab's password does not open.
    auto other = StartStreamingCamera(0, "another password");
    // Pictures come from the fixture's camera, which accepts the password, so only the stream is
    // refused.
    pane_.SetSource(SnapshotUrl(*camera_), "admin", kVideoPassword);
    pane_.SetStream(StreamUrl(*other));
    QTRY_VERIFY_WITH_TIMEOUT(pane_.VideoProblem() == StreamProblem::Refused, 10000);
    // Counted after the refusal, so the three further requests show that pictures go on with the
    // problem standing and not just until it is known.
    const int before = CountSnapshotRequests(*camera_);
    QTRY_VERIFY_WITH_TIMEOUT(CountSnapshotRequests(*camera_) >= before + 3, 5000);
    EXPECT_FALSE(pane_.IsPlayingVideo());
    EXPECT_FALSE(pane_.Picture().isNull());
    EXPECT_TRUE(pane_.VideoProblemText().contains("refused")) << pane_.VideoProblemText().toStdString();
    EXPECT_EQ(other->StreamFramesRendered(), 0u) << "a refusal is not tried again by itself";
}

TEST_F(LiveVideo, AHiddenPaneAsksTheCameraForNoFramesUntilShownAgain) {
    pane_.SetSource(SnapshotUrl(*camera_), "admin", kVideoPassword);
    pane_.SetStream(StreamUrl(*camera_));
    QTRY_VERIFY_WITH_TIMEOUT(pane_.FramesShown() >= 3, 10000);
    pane_.hide();
    // Hiding only begins the close, so the baseline has to wait for it; a frame rendered on the
    // way down would otherwise look like one asked for by a hidden pane.
    const auto frames = SettledFrames();
    QTest::qWait(1000);
    EXPECT_EQ(camera_->StreamFramesRendered(), frames);
    // FramesShown still includes the frames from before the pane was hidden, so the test asks for
    // three beyond this number.
    const qint64 shown = pane_.FramesShown();
    pane_.show();
    QTRY_VERIFY_WITH_TIMEOUT(pane_.FramesShown() >= shown + 3, 10000);
}

TEST_F(LiveVideo, PicturesTakeOverWhenTheVideoIsTurnedOffAndTheVideoComesBackWithItsLine) {
    pane_.SetSource(SnapshotUrl(*camera_), "admin", kVideoPassword);
    pane_.SetStream(StreamUrl(*camera_));
    QTRY_VERIFY_WITH_TIMEOUT(pane_.FramesShown() >= 3, 10000);
    const int before = CountSnapshotRequests(*camera_);
    // A number in place of kVideo selects pictures. The stream and its account are not set again
    // later, so the switch back also shows that the pane kept them.
    pane_.SetRate(5);
    QTRY_VERIFY_WITH_TIMEOUT(CountSnapshotRequests(*camera_) >= before + 3, 3000);
    EXPECT_FALSE(pane_.IsPlayingVideo());

    pane_.SetRate(CLivePicturePane::kVideo);
    const qint64 shown = pane_.FramesShown();
    QTRY_VERIFY_WITH_TIMEOUT(pane_.IsPlayingVideo() && pane_.FramesShown() >= shown + 3, 10000);
    // The line as it is on the screen, not only as the pane would paint it afresh.
    const int lineTop = pane_.height() - pane_.CaptionHeight();
    const QRect line(0, lineTop, pane_.width(), pane_.CaptionHeight());
    const QImage onScreen = pane_.screen()->grabWindow(pane_.winId()).toImage().copy(line);
    // If the pane changed its text without asking for a repaint, the screen would keep the old
    // line while this fresh painting has the new one, and the two would differ.
    const QImage painted = pane_.grab().toImage().copy(line);
    EXPECT_EQ(onScreen.convertToFormat(QImage::Format_RGB32), painted.convertToFormat(QImage::Format_RGB32))
        << "the line under the picture still says what it said before the video came back";
}

TEST_F(LiveVideo, TheStreamComesBackAfterTheCameraRestarts) {
    pane_.SetSource(SnapshotUrl(*camera_), "admin", kVideoPassword);
    pane_.SetStream(StreamUrl(*camera_));
    QTRY_VERIFY_WITH_TIMEOUT(pane_.FramesShown() >= 3, 10000);
    // Must be read before the reset destroys the camera: the pane keeps its old URL, so the new
    // camera has to listen on the same port to be found.
    const int rtspPort = camera_->RtspPort();
    camera_.reset();
    // Which problem is reported depends on how the loss is noticed, so the test accepts any.
    QTRY_VERIFY_WITH_TIMEOUT(pane_.VideoProblem() != StreamProblem::None, 15000);
    EXPECT_FALSE(pane_.IsPlayingVideo());
    camera_ = StartStreamingCamera(rtspPort);
    const qint64 shown = pane_.FramesShown();
    QTRY_VERIFY_WITH_TIMEOUT(pane_.FramesShown() >= shown + 3, 15000);
    // The earlier problem must be cleared by the recovery itself, since nothing here calls
    // SetStream again.
    EXPECT_EQ(pane_.VideoProblem(), StreamProblem::None);
}

}  // namespace
