// The viewer in a real X server (Xvfb) on Qt's xcb platform, driven by real pointer events (xdotool) and
// read back from pictures of the X screen (ImageMagick's import).
#include "RealXServer.h"
#include "ScreenPixels.h"
#include "ViewerProcess.h"

#include <QImage>

#include <gtest/gtest.h>

#include <utility>

using namespace viewer_test;

namespace {

class RealWindow : public RealXServer {};

TEST_F(RealWindow, ClicksMoveTheCameraAndGenerateAPanoramaThatIsShownWithTheViewBox) {
    ViewerProcess viewer("xcb");
    viewer.Set("DISPLAY", display_);
    const QString requests = viewer.Home("requests.log");
    const QString images = viewer.Home("images");
    viewer.Start({"--request-log", requests, "--image-dir", images, "--camera-scenario",
                  R"({"panorama": {"ready": true, "durationMs": 1500}})"});

    // The window comes up with the panel, the built-in camera's panorama and the view box on it.
    QImage screen;
    QRect frame;
    ASSERT_TRUE(WaitFor(
        [&] {
            screen = Screen();
            frame = PanelFrameIn(screen);
            return !frame.isEmpty() && !ViewBoxIn(screen, PlacesInFrame(frame).canvas).isEmpty();
        },
        20000, 250))
        << "no panel with a view box on the X screen; the viewer wrote: "
        << viewer.Wait(100).errors.toStdString();
    ASSERT_EQ(frame.size(), QSize(526, 143));
    const PanelPlaces places = PlacesInFrame(frame);
    // Beside the panel, the live picture; its scene away from the corner's caption.
    const QRect live = LivePictureFrameIn(screen);
    ASSERT_FALSE(live.isEmpty()) << "no live picture on the X screen";
    const QRect liveScene(live.center().x(), live.top() + live.height() / 3, live.width() / 2 - 2,
                          live.height() / 2);
    const QImage sceneBefore = screen.copy(liveScene);
    // It is the camera's video: once it plays, the camera is asked for no more pictures.
    const auto snapshots = [&] { return ReadFile(requests).count("/snapshot.jpg"); };
    qsizetype asked = snapshots();
    EXPECT_TRUE(WaitFor(
        [&] {
            const qsizetype now = snapshots();
            return std::exchange(asked, now) == now;
        },
        5000, 1000))
        << "the camera is still asked for pictures: no video";

    // A click on the canvas sends the camera there, and the live picture shows it turning.
    const QPoint spot(places.canvas.left() + places.canvas.width() / 5, places.canvas.center().y());
    Click(spot);
    EXPECT_TRUE(WaitFor([&] { return MeanDifference(Screen(), liveScene, sceneBefore) > 10; }, 2000, 50))
        << "the live picture did not change after the click";
    ASSERT_TRUE(
        WaitFor([&] { return ReadFile(requests).contains("\"method\":\"ptz.moveAbsolutely\""); }, 5000))
        << "no ptz.moveAbsolutely reached the camera; " << ViewerState(viewer);
    // The box follows to the spot once the panel has dealt with the click.
    ASSERT_TRUE(WaitFor(
        [&] {
            const QRect box = ViewBoxIn(Screen(), places.canvas);
            return !box.isEmpty() && std::abs(box.center().x() - spot.x()) <= 4;
        },
        10000, 250))
        << "the view box did not move to the spot clicked; " << ViewerState(viewer);

    // The generate button starts a generation; at its end the new panorama comes down and is shown.
    Click(places.generateButton.center());
    ASSERT_TRUE(WaitFor(
        [&] { return ReadFile(requests).contains("\"method\":\"keloMiraControl.startGenerateKeloMira\""); },
        10000))
        << "the click on the generate button started nothing; the camera received:\n"
        << ReadFile(requests).toStdString() << ViewerState(viewer);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(requests).contains("/kelomira/panorama-2.jpg"); }, 15000))
        << "the new panorama was not downloaded; " << ViewerState(viewer);
    const QImage panorama(FindPanorama(images));
    ASSERT_FALSE(panorama.isNull());
    QRect box;
    double difference = 255;
    const bool shown = WaitFor(
        [&] {
            screen = Screen();
            box = ViewBoxIn(screen, places.canvas);
            difference = MeanDifference(screen, places.canvas, panorama, box);
            return !box.isEmpty() && difference < 12 && std::abs(box.center().x() - spot.x()) <= 4;
        },
        10000, 250);
    screen.save(KELOMIRA_SCREEN_SHOT);
    EXPECT_TRUE(shown) << "view box " << box.x() << "," << box.y() << " " << box.width() << "x"
                       << box.height() << ", difference from the panorama " << difference
                       << "; the screen is in " << KELOMIRA_SCREEN_SHOT;

    // Ctrl+Q quits, and the viewer logs out on its way.
    Keys("ctrl+q");
    const Finished finished = viewer.Wait(10000);
    EXPECT_TRUE(finished.inTime);
    EXPECT_EQ(finished.exitCode, 0) << finished.errors.toStdString();
    EXPECT_TRUE(ReadFile(requests).contains("\"method\":\"logout\""));
}

}  // namespace
