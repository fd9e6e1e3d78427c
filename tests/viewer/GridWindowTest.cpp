// The viewer's grid in a real X server: every camera's panel on the screen at once, each steering its own
// camera.
#include "RealXServer.h"
#include "ScreenPixels.h"
#include "ViewerProcess.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace viewer_test;

namespace {

// Holds the steps shared by the screen sizes. TEST_F builds a fixture without arguments, so each
// size needs a class of its own that passes it to the server.
class GridWindow : public RealXServer {
protected:
    using RealXServer::RealXServer;

    void EveryPanelShowsAndAClickMovesOnlyItsCamera(int cameras);
};

class FourCamerasOnAnOfficeScreen : public GridWindow {
protected:
    FourCamerasOnAnOfficeScreen() : GridWindow(QSize(1920, 1080)) {}
};

class SixteenCamerasOnADeskScreen : public GridWindow {
protected:
    SixteenCamerasOnADeskScreen() : GridWindow(QSize(3840, 2160)) {}
};

// The built-in camera k's request log: the first writes to the file named, the others beside it.
QString RequestLog(const QString& first, int k) {
    // For example, camera 1 writes to requests.log and camera 3 to requests.log.3.
    return k == 1 ? first : first + "." + QString::number(k);
}

// Goes from the outside in: wait until the screen shows every panel, check the pictures and the
// layout by their pixels, click one panel, then read the cameras' request logs to see which of
// them turned. A failed ASSERT returns from here only, so callers should have nothing after the
// call that relies on it.
void GridWindow::EveryPanelShowsAndAClickMovesOnlyItsCamera(int cameras) {
    ViewerProcess viewer("xcb");
    viewer.Set("DISPLAY", display_);
    const QString requests = viewer.Home("requests.log");
    const QString images = viewer.Home("images");
    // The layout is given on the command line, so no saved setting matters here. The image folder
    // is named so that the panorama can be read back from it for comparison.
    viewer.Start({"--built-in-cameras", QString::number(cameras), "--layout", "grid", "--request-log",
                  requests, "--image-dir", images, "--live-rate", "1"});

    // The window opens over most of the screen, every camera's panel in it with its panorama and view box.
    QImage screen;
    // Filled inside the wait and used after it, so screen and frames come from the same last
    // capture.
    std::vector<QRect> frames;
    const bool allShown = WaitFor(
        [&] {
            screen = Screen();
            frames = CompactPanelFramesIn(screen);
            return static_cast<int>(frames.size()) == cameras &&
                   std::all_of(frames.begin(), frames.end(), [&](const QRect& frame) {
                       return !ViewBoxIn(screen, PlacesInFrame(frame).canvas).isEmpty();
                   });
        },
        60000, 500);
    // Saved before the ASSERT, so the picture is there when the wait fails too. The camera count
    // goes into the name, which keeps the two tests' pictures apart.
    screen.save(QString(KELOMIRA_GRID_SHOT).arg(cameras));
    ASSERT_TRUE(allShown) << frames.size() << " panels with a view box on the screen, not " << cameras
                          << "; the screen is in " << QString(KELOMIRA_GRID_SHOT).arg(cameras).toStdString()
                          << "; " << ViewerState(viewer);
    const QImage panorama(FindPanorama(images));
    ASSERT_FALSE(panorama.isNull());
    // Distinct left and top edges of the panels. In a 2 x 2 grid these are two and two; a single
    // panel out of line would make three of one, and 3 x 2 is not 4.
    std::set<int> columns;
    std::set<int> rows;
    for (const QRect& frame : frames) {
        const QRect canvas = PlacesInFrame(frame).canvas;
        EXPECT_LT(MeanDifference(screen, canvas, panorama, ViewBoxIn(screen, canvas)), 12)
            << "the panel at " << frame.x() << "," << frame.y() << " shows the panorama";
        columns.insert(frame.x());
        rows.insert(frame.y());
    }
    // Cells in rows and columns, each with its live picture in it.
    ASSERT_EQ(columns.size() * rows.size(), static_cast<size_t>(cameras));
    // The sets are sorted, so the first two edges give the distance from one cell to the next.
    // With a single column or row there is no neighbour to measure to, and the screen's size
    // stands in.
    const int cellWidth =
        columns.size() > 1 ? *std::next(columns.begin()) - *columns.begin() : screen_.width();
    const int cellHeight = rows.size() > 1 ? *std::next(rows.begin()) - *rows.begin() : screen_.height();
    for (const QRect& frame : frames) {
        // Four pixels short in both directions, so that the copy does not reach into the
        // neighbouring cell and find that one's picture.
        const QRect cell(frame.topLeft(), QSize(cellWidth - 4, cellHeight - 4));
        EXPECT_FALSE(LivePictureFrameIn(screen.copy(cell)).isEmpty())
            << "no live picture in the cell at " << frame.x() << "," << frame.y();
    }

    // The third camera, in the grid's order, is clicked: it turns, the others stay.
    std::sort(frames.begin(), frames.end(), [](const QRect& a, const QRect& b) {
        return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
    });
    // The sort puts the frames in reading order, which is what lets index 2 stand for camera 3 and
    // its log. In a 2 x 2 grid it is the lower left panel.
    const QRect canvas = PlacesInFrame(frames[2]).canvas;
    // A fifth of the way in from the left, at mid-height: on a canvas 500 wide, 100 pixels from
    // its edge.
    Click(QPoint(canvas.left() + canvas.width() / 5, canvas.center().y()));
    ASSERT_TRUE(WaitFor(
        [&] { return ReadFile(RequestLog(requests, 3)).contains("\"method\":\"ptz.moveAbsolutely\""); },
        10000))
        << "the third camera did not turn; " << ViewerState(viewer);
    // The loop below checks that something did not happen. Without a pause it could pass simply
    // because a wrong request had not reached its log yet.
    QThread::msleep(500);
    for (int k = 1; k <= cameras; ++k) {
        if (k != 3) {
            EXPECT_FALSE(ReadFile(RequestLog(requests, k)).contains("\"method\":\"ptz.moveAbsolutely\""))
                << "camera " << k << " turned too";
        }
    }

    Keys("ctrl+q");
    const Finished finished = viewer.Wait(20000);
    EXPECT_TRUE(finished.inTime);
    EXPECT_EQ(finished.exitCode, 0) << finished.errors.toStdString();
}

TEST_F(FourCamerasOnAnOfficeScreen, EveryPanelShowsAndAClickMovesOnlyItsCamera) {
    EveryPanelShowsAndAClickMovesOnlyItsCamera(4);
}

TEST_F(SixteenCamerasOnADeskScreen, EveryPanelShowsAndAClickMovesOnlyItsCamera) {
#if defined(__SANITIZE_THREAD__)
    // GTEST_SKIP returns from the test, so the call below does not run in such a build.
    GTEST_SKIP() << "sixteen cameras and their panels in one process are too slow under ThreadSanitizer; the "
                    "four cameras' test runs the same paths";
#endif
    EveryPanelShowsAndAClickMovesOnlyItsCamera(16);
}

// The View and Language menus' choices, made with the keyboard, hold at the next start.
TEST_F(FourCamerasOnAnOfficeScreen, TheLayoutAndLanguageChosenAreThereAtTheNextStart) {
    // One ViewerProcess serves both starts, so the second finds the settings the first left in the
    // same home folder.
    ViewerProcess viewer("xcb");
    viewer.Set("DISPLAY", display_);
    // Names neither a layout nor a language, so both must come from the defaults at first and from
    // the saved settings afterwards.
    const QStringList cameras{"--built-in-cameras", "2", "--live-rate", "0", "--image-dir",
                              viewer.Home("images")};
    // The count tells the layouts apart: with tabs only the current camera's panel is on the
    // screen, in the grid both are.
    auto shown = [&](size_t panels) {
        return WaitFor([&] { return CompactPanelFramesIn(Screen()).size() == panels; }, 30000, 250);
    };
    // The menu bar's titles, under the window's top edge.
    auto menuTitles = [&] {
        const QString geometry = QString::fromLatin1(OnDisplay(
            "xdotool", {"search", "--onlyvisible", "--name", "KeloMira Viewer", "getwindowgeometry"}));
        const QRegularExpressionMatch at = QRegularExpression("Position: (\\d+),(\\d+)").match(geometry);
        // Takes a fresh strip of 300 x 20 pixels at the window's present position, so it follows
        // the window if the second start places it elsewhere.
        return Screen().copy(at.captured(1).toInt(), at.captured(2).toInt(), 300, 20);
    };

    // Without a window manager the window has the keyboard once it is given it; each key waits for a
    // menu to open.
    auto press = [&](const QStringList& keys) {
        // Focus is set before every series of keys, and --sync waits until the window has it; keys
        // sent earlier would go nowhere.
        OnDisplay("xdotool",
                  {"search", "--onlyvisible", "--name", "KeloMira Viewer", "windowfocus", "--sync"});
        for (const QString& key : keys) {
            Keys(key);
            QThread::msleep(300);
        }
    };
    viewer.Start(cameras);
    ASSERT_TRUE(shown(1)) << "the first start shows tabs; " << ViewerState(viewer);
    // The letters are those of the English menus, so these steps must come before the switch to
    // German. After it only ctrl+q is used.
    press({"alt+v", "a", "g"});
    ASSERT_TRUE(shown(2)) << "View > Layout > Grid shows both cameras; " << ViewerState(viewer);
    const QImage english = menuTitles();
    press({"alt+l", "d"});
    // The titles are redrawn some time after the key, so the strip is compared until it differs
    // from the English one. Only then is it kept as the German pattern.
    ASSERT_TRUE(WaitFor([&] { return MeanDifference(menuTitles(), english.rect(), english) > 3; }, 5000))
        << "Language > Deutsch changed no menu title";
    const QImage german = menuTitles();
    press({"ctrl+q"});
    // The viewer must have ended before its settings file is read and before the same home is used
    // again.
    ASSERT_TRUE(viewer.Wait(20000).inTime);
    const QByteArray settings = ReadFile(viewer.Home("config/KeloMira/kelomira-viewer.conf"));
    EXPECT_TRUE(settings.contains("layout=grid")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("language=de")) << settings.toStdString();

    viewer.Start(cameras);
    EXPECT_TRUE(shown(2)) << "the grid again; " << ViewerState(viewer);
    const QImage again = menuTitles();
    // Compares against both earlier strips instead of a fixed limit, so small drawing differences
    // between two runs do not matter: it only has to be nearer to the German one.
    EXPECT_LT(MeanDifference(again, again.rect(), german), MeanDifference(again, again.rect(), english))
        << "the German menus again";
    press({"ctrl+q"});
    EXPECT_TRUE(viewer.Wait(20000).inTime);
}

}  // namespace
