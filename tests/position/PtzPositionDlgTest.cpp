/*
 * Drives the position panel against a simulated camera and checks it from three sides: the box the
 * panel keeps, the requests the camera logged, and the pixels the overlay paints. Most tests feed
 * mouse steps straight into a panel that the fixture builds with its login, panorama and canvas
 * size, and activate it themselves, because activation is what reads the position and gives the
 * box. The tests that need a real canvas, or a window to show and hide, build a whole view and
 * attach to the panel inside it. Boxes cross between canvas pixels and panorama units in both
 * directions, so each expected value says which of the two it is in.
 */
#include "canvas/ImageCanvas.h"
#include "generation/CoordinateMapping.h"
#include "position/PtzPositionDlg.h"
#include "toolkit/CPainter.h"
#include "view/KeloMiraDlg.h"

#include "DeviceFixture.h"
#include "MessageReceiver.h"
#include "PixelTools.h"
#include "ReadyView.h"
#include "RectCompare.h"
#include "ViewTestFiles.h"

#include <QPainter>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace kelomira;
using nlohmann::json;

namespace {

// Right and bottom are exclusive and double as the width and height of the images painted below.
constexpr Rect kCanvas{0, 0, 466, 115};
// The camera's answer for its position, and that box on the canvas: 40 x 20.
constexpr Rect kCameraBox{2061, 418, 2472, 626};
constexpr Rect kViewBox{200, 40, 240, 60};
// Positions are pan, tilt, zoom. The two differ in pan and tilt, so a request or a Status() shows
// which of the camera's replies its numbers came from.
const std::vector<double> kCameraPosition{10.0, 5.0, 1.0};
const std::vector<double> kClickedPosition{120.5, 10.0, 1.0};

// The edges go out in the order given and are not sorted: a box dragged up and left is compared
// with its left still greater than its right.
json RectJson(const Rect& r) {
    return json::array({r.left, r.top, r.right, r.bottom});
}

// A camera that answers the panel's four requests with fixed replies; overrides replace single faults.
std::string Scenario(const json& overrides = json::object()) {
    // The faults table can hold whole successful replies as well as errors. With fixed replies the
    // camera accepts a move but goes on reporting kCameraPosition, so activating the panel again
    // brings back the same box whatever was clicked before.
    json faults = {
        {"ptz.getStatus",
         {{"reply",
           {{"result", true},
            {"params", {{"status", {{"MoveStatus", "Idle"}, {"Position", kCameraPosition}}}}}}}}},
        {"keloMiraControl.getKeloMiraPoints",
         {{"reply", {{"result", true}, {"params", {{"points", {{{"rect", RectJson(kCameraBox)}}}}}}}}}},
        {"keloMiraControl.getPtzCoordinate",
         {{"reply", {{"result", true}, {"params", {{"points", {{{"position", kClickedPosition}}}}}}}}}},
        {"ptz.moveAbsolutely", {{"reply", {{"result", true}}}}},
    };
    // update() replaces the whole value of a key and does not merge inside it, so an override of
    // {"error": true} leaves no "reply" beside it.
    faults.update(overrides);
    return json{{"faults", faults}}.dump();
}

// One call of OnCanvasMouse, in canvas pixels. The point may lie outside the canvas, as when a
// drag runs over its edge.
struct MouseStep {
    CanvasMouseEvent event;
    int x;
    int y;
};

std::vector<MouseStep> Click(int x, int y) {
    return {{MousePress, x, y}, {MouseRelease, x, y}};
}

// Two drag events, one halfway and one at the end, so the panel passes through an intermediate
// box: from (100, 50) to (150, 80) it is at (125, 65) first. The release repeats the last point.
std::vector<MouseStep> Drag(int x1, int y1, int x2, int y2) {
    return {{MousePress, x1, y1},
            {MouseDrag, (x1 + x2) / 2, (y1 + y2) / 2},
            {MouseDrag, x2, y2},
            {MouseRelease, x2, y2}};
}

}  // namespace

// Owns the camera's scenario, a stand-alone panel and the receiver that takes the place of the
// view. Tests that build a CKeloMiraDlg of their own leave panel_ idle and use just the camera and
// the login.
class PtzPositionTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        // RescaleRect takes the target frame first, then the box, then the frame the box is in. If
        // the scaling changes, the mismatch stops the test here instead of showing up as many
        // wrong boxes later.
        ASSERT_EQ(RescaleRect(kCanvas, kCameraBox, PanoramaRect), kViewBox);
        UseCamera(Scenario());
    }

    // Starts the camera and the panel afresh, so request counts begin at zero again and no box or
    // drag is carried over. The panel is configured after the restart and is not activated, which
    // is left to the test.
    void UseCamera(const std::string& scenario) {
        RestartCamera(scenario);
        panel_ = std::make_unique<CPtzPositionDlg>(&view_);
        panel_->SetLoginHandle(loginHandle_);
        panel_->SetImagePath(panorama_);
        panel_->SetImageReady(true);
        panel_->OnCanvasResize(kCanvas.right, kCanvas.bottom);
    }

    void Play(const std::vector<MouseStep>& steps) {
        for (const MouseStep& step : steps)
            panel_->OnCanvasMouse(step.event, step.x, step.y);
    }

    size_t Count(const char* method) { return Camera().CountRequests(method); }

    // The overlay on a white canvas.
    QImage Overlay() {
        // On a white ground any pixel that is not white was painted by the panel. The painter is
        // declared after the surface it is attached to and is therefore destroyed before it.
        QImage image(kCanvas.right, kCanvas.bottom, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter surface(&image);
        CPainter painter;
        painter.AttachDC(&surface);
        CPtzPositionDlg::CanvasDraw(&painter, panel_.get());
        return image;
    }

    // Must stay above panorama_, whose initializer writes the picture through it.
    ImageDirectory files_;
    std::string panorama_ = files_.Write("camera_kelomira.jpg", 48, 12, Qt::gray);
    MessageReceiver view_;
    // Must stay below view_: it is built with that object's address, and members are destroyed in
    // reverse order, so the panel goes first.
    std::unique_ptr<CPtzPositionDlg> panel_;
};

TEST_F(PtzPositionTest, ActivatingShowsTheCameraPositionOnThePanorama) {
    // The activation runs the whole chain before it returns: the status gives a position, that
    // position is sent to be converted, and the box that comes back in panorama units is scaled to
    // the canvas. That is why the checks follow without a wait.
    panel_->SetActive(true);
    EXPECT_EQ(panel_->ViewBox(), kViewBox);
    EXPECT_EQ(LastParams("keloMiraControl.getKeloMiraPoints")["points"][0]["position"],
              json(kCameraPosition));

    const QImage overlay = Overlay();
    // The fill RGB(169, 255, 0) at alpha 35 of 255 over white: 169 * 35/255 + 255 * 220/255 = 243 red,
    // 255 green, 220 blue. Over the outline RGB(154, 205, 53), which it covers: (156, 212, 46).
    EXPECT_EQ(Pixel(overlay, 220, 50), qRgb(243, 255, 220));
    EXPECT_EQ(Pixel(overlay, 200, 40), qRgb(156, 212, 46));
    // The box ends before 240 and 60, so its last outlined pixel is (239, 59) and it covers 40 x
    // 20 pixels.
    EXPECT_EQ(Pixel(overlay, 239, 59), qRgb(156, 212, 46));
    EXPECT_EQ(MatchingBounds(overlay, [](QRgb p) { return p != qRgb(255, 255, 255); }),
              QRect(200, 40, 40, 20));

    // Every activation reads the position again.
    const size_t reads = Count("ptz.getStatus");
    // The panel is active already; setting it active again is still a fresh reading and not a call
    // without effect.
    panel_->SetActive(true);
    EXPECT_EQ(Count("ptz.getStatus"), reads + 1);
}

TEST_F(PtzPositionTest, ClicksAndDragsSendTheCameraToTheChosenBox) {
    // A click keeps the size of the present box, 40 x 20, and centres it: (100, 50) gives 80 to
    // 120 and 40 to 60. At an edge the box is shifted whole, not shrunk: around (460, 50) it would
    // end at 480, so it becomes 426 to 466. A drag keeps the press as its first corner, whichever
    // way it runs, and its other corner is held to the canvas: (600, 200) becomes (466, 115). One
    // that is too narrow or too low counts as a click at its release point.
    const struct {
        const char* name;
        std::vector<MouseStep> steps;
        Rect box;
    } rows[] = {
        {"click", Click(100, 50), {80, 40, 120, 60}},
        {"click near the top left corner", Click(5, 5), {0, 0, 40, 20}},
        {"click near the right edge", Click(460, 50), {426, 40, 466, 60}},
        {"click near the bottom", Click(100, 112), {80, 95, 120, 115}},
        {"drag down and right", Drag(100, 50, 150, 80), {100, 50, 150, 80}},
        {"drag up and left", Drag(150, 80, 100, 50), {150, 80, 100, 50}},
        {"drag leaving the canvas", Drag(400, 50, 600, 200), {400, 50, 466, 115}},
        {"drag only 3 wide: a click at the release", Drag(100, 50, 103, 60), {83, 50, 123, 70}},
        {"drag only 2 high: a click at the release", Drag(100, 50, 110, 52), {90, 42, 130, 62}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the 40 x 20 box back. The size of a click's box comes from the box before it, so
        // the short drags, which count as clicks, would otherwise inherit the 66 x 65 left by the
        // drag that leaves the canvas.
        panel_->SetActive(true);
        ASSERT_EQ(panel_->ViewBox(), kViewBox);
        const size_t moves = Count("ptz.moveAbsolutely");
        Play(row.steps);
        EXPECT_EQ(panel_->ViewBox(), row.box);
        EXPECT_EQ(LastParams("keloMiraControl.getPtzCoordinate")["points"][0]["rect"],
                  RectJson(RescaleRect(PanoramaRect, row.box, kCanvas)));
        EXPECT_EQ(Count("ptz.moveAbsolutely"), moves + 1);
        EXPECT_EQ(LastParams("ptz.moveAbsolutely")["position"], json(kClickedPosition));
        // The status reply would still say 10.0 here; 120.5 shows that the panel took over the
        // position it had just sent.
        EXPECT_EQ(panel_->Status().position[0], kClickedPosition[0]);
    }
}

TEST_F(PtzPositionTest, TheDraggedBoxIsDrawnUpToTheCanvasEdge) {
    panel_->SetActive(true);
    // No release follows, so this is the box in mid-drag. The point (600, -30) is held to (466,
    // 0), which leaves the bottom above the top; the drawing has to cope with that and covers x
    // 400 to 465 and y 0 to 49.
    Play({{MousePress, 400, 50}, {MouseDrag, 600, -30}});
    EXPECT_EQ(panel_->ViewBox(), (Rect{400, 50, 466, 0}));
    EXPECT_EQ(MatchingBounds(Overlay(), [](QRgb p) { return p != qRgb(255, 255, 255); }),
              QRect(400, 0, 66, 50));
}

TEST_F(PtzPositionTest, NothingIsSentWhileInactiveOrWithoutAPanorama) {
    const struct {
        const char* name;
        bool active;
        bool ready;
        bool fileExists;
    } rows[] = {
        {"inactive", false, true, true},
        {"not ready", true, false, true},
        {"no file", true, true, false},
    };
    panel_->SetActive(true);
    // Each row lacks exactly one of the three conditions. The counts are taken after the switches
    // are set, and the box from the activation above has to survive all rows.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        panel_->SetActive(row.active);
        panel_->SetImageReady(row.ready);
        panel_->SetImagePath(row.fileExists ? panorama_ : files_.Path("missing.jpg"));
        const size_t conversions = Count("keloMiraControl.getPtzCoordinate");
        const size_t moves = Count("ptz.moveAbsolutely");
        Play(Click(100, 50));
        Play(Drag(100, 50, 150, 80));
        EXPECT_EQ(Count("keloMiraControl.getPtzCoordinate"), conversions);
        EXPECT_EQ(Count("ptz.moveAbsolutely"), moves);
        EXPECT_EQ(panel_->ViewBox(), kViewBox);
    }
}

TEST_F(PtzPositionTest, ADragCutOffBeforeItsReleaseDoesNotTurnTheNextClickIntoIt) {
    panel_->SetActive(true);
    Play({{MousePress, 100, 50}, {MouseDrag, 150, 80}});
    panel_->SetImageReady(false);  // the release is lost while no panorama is shown
    // The panel ignores this release because it is not ready, so the drag has to be dropped by
    // other means than its normal end.
    Play({{MouseRelease, 150, 80}});
    panel_->SetImageReady(true);
    Play(Click(300, 60));
    const Rect sent = RescaleRect(PanoramaRect, {275, 45, 325, 75}, kCanvas);
    // The count runs from the start of the test, so it also shows that the lost release asked for
    // nothing.
    ASSERT_EQ(Count("keloMiraControl.getPtzCoordinate"), 1u);
    EXPECT_EQ(LastParams("keloMiraControl.getPtzCoordinate")["points"][0]["rect"], RectJson(sent))
        << "the click re-centres the box of the press (50 x 30) on (300, 60)";
}

TEST_F(PtzPositionTest, WithoutAPanoramaTheFailureTextIsShownThroughTheViewsLookup) {
    panel_->SetActive(true);
    panel_->SetImageReady(false);
    // Picks out strongly coloured text pixels and passes over the white ground, the box's outline
    // (red 156) and its fill (blue 220), so a box drawn by mistake would not be taken for text.
    const QRect text = MatchingBounds(Overlay(), [](QRgb p) { return qBlue(p) < 150 && qRed(p) > 200; });
    ASSERT_FALSE(text.isEmpty());
    // Centred on the canvas, its top at the caption box's: cy - H / 11 = 57 - 10.
    EXPECT_NEAR(text.center().x(), 233, 3);
    EXPECT_GE(text.top(), 47);
    EXPECT_LE(text.bottom(), 67);
    EXPECT_FALSE(text.intersects(QRect(200, 40, 40, 20).adjusted(0, 0, 0, -20)));

    // An empty text from the lookup is used as it is and draws nothing. The blank overlay also
    // shows that the box is left out while there is no panorama.
    view_.texts[CPtzPositionDlg::kFailureKey] = "";
    EXPECT_EQ(MatchingBounds(Overlay(), [](QRgb p) { return p != qRgb(255, 255, 255); }), QRect());

    panel_->SetActive(false);
    // Brings the default text back, so the blank overlay below is due to the panel being inactive
    // and not to the emptied text.
    view_.texts.clear();
    EXPECT_EQ(MatchingBounds(Overlay(), [](QRgb p) { return p != qRgb(255, 255, 255); }), QRect());
}

TEST_F(PtzPositionTest, ResizingKeepsTheBoxOverTheSamePartOfThePanorama) {
    panel_->SetActive(true);
    panel_->SetActive(false);  // sizes are followed while inactive too
    // Twice the width and height, so each edge doubles: 200, 40, 240, 60 become 400, 80, 480, 120.
    panel_->OnCanvasResize(932, 230);
    EXPECT_EQ(panel_->ViewBox(), (Rect{400, 80, 480, 120}));
    EXPECT_EQ(panel_->CanvasRect(), (Rect{0, 0, 932, 230}));
    panel_->OnCanvasResize(466, 115);
    EXPECT_EQ(panel_->ViewBox(), kViewBox);
}

TEST_F(PtzPositionTest, AFailedStatusLeavesAnEmptyBoxThatAClickStillCentres) {
    UseCamera(Scenario({{"ptz.getStatus", {{"error", true}}}}));
    panel_->SetActive(true);
    EXPECT_EQ(panel_->ViewBox(), (Rect{0, 0, 0, 0}));
    // Without a position there is nothing to convert, so the second request of the chain is not
    // made.
    EXPECT_EQ(Count("keloMiraControl.getKeloMiraPoints"), 0u);

    Play(Click(100, 50));
    // Centring a box of no size gives the point itself, {100, 50, 100, 50}. It is converted and
    // sent like any other box, so the camera can still be steered after a failed status.
    EXPECT_EQ(LastParams("keloMiraControl.getPtzCoordinate")["points"][0]["rect"],
              RectJson(RescaleRect(PanoramaRect, {100, 50, 100, 50}, kCanvas)));
    EXPECT_EQ(LastParams("ptz.moveAbsolutely")["position"], json(kClickedPosition));
}

TEST_F(PtzPositionTest, ACameraThatGivesNoPositionForTheBoxIsNotMoved) {
    const struct {
        const char* name;
        json fault;
    } rows[] = {
        {"error", {{"error", true}}},
        {"no points", {{"reply", {{"result", true}, {"params", {{"points", json::array()}}}}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new camera for each row is what allows the exact counts of 1 and 0 below.
        UseCamera(Scenario({{"keloMiraControl.getPtzCoordinate", row.fault}}));
        panel_->SetActive(true);
        Play(Click(100, 50));
        EXPECT_EQ(Count("keloMiraControl.getPtzCoordinate"), 1u);
        EXPECT_EQ(Count("ptz.moveAbsolutely"), 0u);
        // The position from the activation stays: the panel takes over a new one only when the
        // conversion yields it, and a true result with an empty list does not.
        EXPECT_EQ(panel_->Status().position[0], kCameraPosition[0]);
    }
}

TEST_F(PtzPositionTest, AViewShowsTheCameraOnThePanoramaAndAClickOnTheCanvasMovesIt) {
    CKeloMiraDlg view;
    MakeReadyView(view, panorama_, files_.Path("camera_scale_kelomira.jpg"));
    CPtzPositionDlg& panel = *view.PtzPositionPanel();
    panel.SetLoginHandle(loginHandle_);
    panel.SetActive(true);
    EXPECT_EQ(panel.ViewBox(), kViewBox);  // the canvas told its size before the view was shown

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Over Qt::gray, (160, 160, 164), the fill comes to about (161, 173, 141). The margins of 5
    // and 10 leave room for the small colour shifts of a JPEG picture.
    const auto inBox = [](QRgb p) { return qGreen(p) > qRed(p) + 5 && qBlue(p) + 10 < qRed(p); };
    QTRY_VERIFY_WITH_TIMEOUT(
        !view.Canvas()->Picture().isNull() && inBox(Pixel(view.Canvas()->Picture(), 220, 50)), 5000);
    const QImage shown = Rendered(view);
    const QPoint canvas = view.Canvas()->pos();
    EXPECT_TRUE(inBox(Pixel(shown, canvas.x() + 220, canvas.y() + 50)));
    EXPECT_TRUE(Near(Pixel(shown, canvas.x() + 100, canvas.y() + 100), Qt::gray));

    // Sent to the window and not to the canvas, so Qt finds the widget under the point itself; the
    // canvas's offset has to be added for that.
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, canvas + QPoint(100, 50));
    EXPECT_EQ(Count("ptz.moveAbsolutely"), 1u);
    EXPECT_EQ(LastParams("keloMiraControl.getPtzCoordinate")["points"][0]["rect"],
              RectJson(RescaleRect(PanoramaRect, {80, 40, 120, 60}, kCanvas)));
    EXPECT_EQ(LastParams("ptz.moveAbsolutely")["position"], json(kClickedPosition));
}

namespace {

// The box's outline along its top edge: how many of its pixels are drawn.
int OutlinePixelsAlongTop(const QImage& picture, const Rect& box) {
    // The outline under the fill is (156, 212, 46); the fill alone over white (243, 255, 220).
    const auto outline = [](QRgb p) { return qRed(p) < 200 && qGreen(p) > qRed(p) + 5; };
    // Expects left below right; otherwise the loop does not run and the result is 0. A whole
    // outline gives the full width of the box, a dashed one less.
    int drawn = 0;
    for (int x = box.left; x < box.right; ++x)
        drawn += outline(Pixel(picture, x, box.top));
    return drawn;
}

// The panel's overlay on a white canvas.
QImage OverlayOf(CPtzPositionDlg& panel) {
    // Calls the drawing directly, so the image shows the panel as it is now and not the last
    // picture the canvas made.
    QImage image(kCanvas.right, kCanvas.bottom, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter surface(&image);
    CPainter painter;
    painter.AttachDC(&surface);
    CPtzPositionDlg::CanvasDraw(&painter, &panel);
    return image;
}

}  // namespace

// A move made elsewhere (a tour, a preset call, another operator) shows on the panel within a second: the
// box follows the camera, dashed while it moves and whole once it stands. It does not while the user holds
// the button down, nor while the view is hidden.
TEST_F(PtzPositionTest, TheBoxFollowsTheCameraWhereverItIsTurned) {
    // Fixed replies would hide a move, so this camera really turns and takes its time over it.
    RestartCamera(R"({"speeds": {"pan": 60, "tilt": 60, "zoom": 20}})");
    CKeloMiraDlg view;
    MakeReadyView(view, panorama_, files_.Path("camera_scale_kelomira.jpg"));
    CPtzPositionDlg& panel = *view.PtzPositionPanel();
    panel.SetLoginHandle(loginHandle_);
    panel.SetActive(true);
    EXPECT_FALSE(panel.IsFollowing()) << "not while the view is hidden";
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(panel.IsFollowing());
    const Rect start = panel.ViewBox();

    // 90 degrees at 60 a second: 1.5 s on the way.
    const camera::PtzPosition now = Camera().Services()->PositionNow();
    // Made on the camera itself and not through the panel, which can learn of it only by reading.
    ASSERT_TRUE(Camera().Services()->MoveTo({now.pan + 90, now.tilt, now.zoom}));
    // Both conditions are needed to catch a reading in mid-move. The limit of 1200 ms lies below
    // the 1500 ms the turn takes.
    QTRY_VERIFY_WITH_TIMEOUT(
        panel.ViewBox().left > start.left && std::string(panel.Status().state) == "Moving", 1200);
    const Rect moving = panel.ViewBox();
    const int dashed = OutlinePixelsAlongTop(OverlayOf(panel), moving);
    EXPECT_GT(dashed, 0);
    EXPECT_LT(dashed, (moving.right - moving.left) * 3 / 4) << "dashes, with gaps";

    QTRY_VERIFY_WITH_TIMEOUT(std::string(panel.Status().state) == "Idle", 3000);
    // The expected box comes from converting the camera's final position for this canvas, so the
    // test holds for whatever box the simulation gives. It has to be worked out after the camera
    // has stopped.
    PointList expected{};
    expected.count = 1;
    const camera::PtzPosition end = Camera().Services()->PositionNow();
    expected.entries[0].position[0] = end.pan;
    expected.entries[0].position[1] = end.tilt;
    expected.entries[0].position[2] = end.zoom;
    GetKeloMiraPoints(expected, loginHandle_, panel.CanvasRect());
    EXPECT_EQ(panel.ViewBox(), expected.entries[0].box);
    const Rect standing = panel.ViewBox();
    EXPECT_EQ(OutlinePixelsAlongTop(OverlayOf(panel), standing), standing.right - standing.left) << "whole";

    // A press holds the box where the user has it, whatever the camera does meanwhile.
    panel.OnCanvasMouse(MousePress, 50, 50);
    ASSERT_TRUE(Camera().Services()->MoveTo({now.pan, now.tilt, now.zoom}));
    QTest::qWait(2 * CCameraFollower::kPeriodMs);
    // The button is still down: the wait gives the follower time to read the new position, and the
    // box has to stay nonetheless.
    EXPECT_EQ(panel.ViewBox(), standing);

    // Hidden, it reads nothing.
    view.hide();
    EXPECT_FALSE(panel.IsFollowing());
    const size_t reads = Count("ptz.getStatus");
    QTest::qWait(2 * CCameraFollower::kPeriodMs);
    EXPECT_EQ(Count("ptz.getStatus"), reads);
}

namespace {

using LogClock = std::chrono::system_clock;

// The times the camera logged a request of method at or after from.
std::vector<LogClock::time_point> RequestTimes(const camera::CameraServer& camera, const char* method,
                                               LogClock::time_point from) {
    // Keeps the order of the log, which the caller relies on when it subtracts neighbouring times.
    std::vector<LogClock::time_point> times;
    for (const camera::RequestLogEntry& entry : camera.RequestLog())
        if (entry.method == method && entry.time >= from)
            times.push_back(entry.time);
    return times;
}

// The cast cuts off fractions: 999.9 ms counts as 999.
long long Milliseconds(LogClock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

}  // namespace

// A camera standing still (this one's replies are fixed) is read once a second and not asked for its box
// again; a click sends it somewhere and brings the reads back to twice a second at once; a new panorama has
// the box asked for again.
TEST_F(PtzPositionTest, AStillCameraIsReadOnceASecondUntilTheViewSendsItSomewhere) {
    CKeloMiraDlg view;
    MakeReadyView(view, panorama_, files_.Path("camera_scale_kelomira.jpg"));
    CPtzPositionDlg& panel = *view.PtzPositionPanel();
    panel.SetLoginHandle(loginHandle_);
    panel.SetActive(true);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Past the settling reads (the first reading is a change), then a window of still ones.
    QTest::qWait(CCameraFollower::kSettleMs + 2 * CCameraFollower::kPeriodMs);
    const LogClock::time_point still = LogClock::now();
    const size_t boxes = Count("keloMiraControl.getKeloMiraPoints");
    // Two and a half periods, so at least two reads fall inside the window wherever in its period
    // the follower stands at the start.
    QTest::qWait(5 * CCameraFollower::kStillPeriodMs / 2);
    const std::vector<LogClock::time_point> slow = RequestTimes(Camera(), "ptz.getStatus", still);
    ASSERT_GE(slow.size(), 2u);
    for (size_t i = 1; i < slow.size(); ++i)
        EXPECT_GE(Milliseconds(slow[i] - slow[i - 1]), CCameraFollower::kStillPeriodMs) << "read " << i;
    EXPECT_EQ(Count("keloMiraControl.getKeloMiraPoints"), boxes) << "the same position's box again";
    EXPECT_EQ(panel.ViewBox(), kViewBox);

    // In two seconds a still camera is read twice at most; one just sent somewhere at least three times.
    const LogClock::time_point clicked = LogClock::now();
    panel.OnCanvasMouse(MousePress, 100, 50);
    panel.OnCanvasMouse(MouseRelease, 100, 50);
    ASSERT_EQ(Count("ptz.moveAbsolutely"), 1u);
    QTest::qWait(2 * CCameraFollower::kStillPeriodMs);
    const std::vector<LogClock::time_point> fast = RequestTimes(Camera(), "ptz.getStatus", clicked);
    // The wait may run over on a busy machine; reads after the two seconds are left out so that
    // they cannot make up the required three.
    const auto inTwoSeconds = [clicked](LogClock::time_point t) {
        return t - clicked <= std::chrono::milliseconds(2 * CCameraFollower::kStillPeriodMs);
    };
    EXPECT_GE(std::count_if(fast.begin(), fast.end(), inTwoSeconds), 3);

    // What a retrieval ends with: the next read asks for the box again.
    const size_t before = Count("keloMiraControl.getKeloMiraPoints");
    view.SetImageReadyAll(true);
    // The follower may be back at its slow pace, so the limit allows two slow periods and a second
    // to spare.
    QTRY_VERIFY_WITH_TIMEOUT(Count("keloMiraControl.getKeloMiraPoints") > before,
                             2 * CCameraFollower::kStillPeriodMs + 1000);
    // The click had put the box at {80, 40, 120, 60}. The camera's replies still name its old
    // position, so the readings have brought the box back.
    EXPECT_EQ(panel.ViewBox(), kViewBox);
}
