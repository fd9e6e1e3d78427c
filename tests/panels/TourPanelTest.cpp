/*
 * Drives the tour panel against a simulated camera, from the lists it loads to the pixels it draws
 * and the commands it sends. UseCamera sets a scenario and builds a new panel for it, MakePanel
 * hands over login, panorama and canvas size, and SetActive(true) makes the panel load presets and
 * tours. Points then take the boxes of their presets, the paths are built from these boxes, and
 * CanvasDraw paints the selected tour. A panel that outlives a camera restart is given the login
 * handle again before it is activated.
 */
#include "canvas/CanvasMessage.h"
#include "canvas/ImageCanvas.h"
#include "device/ServiceRegistry.h"
#include "generation/CoordinateMapping.h"
#include "panels/TourDlg.h"
#include "toolkit/CSkinButton.h"
#include "view/KeloMiraDlg.h"

#include "PanelFixture.h"
#include "ReadyView.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace kelomira;
using nlohmann::json;

namespace {

// The outline and fill are blended before they are compared, because the fill is translucent and
// also covers the outline. The path colour below is compared with pixels directly.
const QColor kPointOutline(154, 205, 53);
const QColor kPointFill(169, 255, 0);
const QRgb kPathColour = qRgb(166, 250, 0);

using CommandList = std::vector<std::pair<std::string, int>>;

// A tour visiting the presets of the given indices (preset number - 1).
json Tour(const char* name, const std::vector<int>& presetIndices) {
    // PresetIndex counts from zero while presets are numbered from one, so index 2 stands for
    // preset 3.
    json points = json::array();
    for (int index : presetIndices)
        points.push_back({{"PresetIndex", index}, {"Duration", 1}});
    return {{"Name", name}, {"Presets", points}};
}

// Tour t visits the indices t % 3 and (t + 1) % 3, so tour 2 goes from index 2 back to 0. The
// scenario therefore needs presets 1 to 3, or some points find no box.
json ToursOf(int count) {
    json tours = json::array();
    for (int t = 0; t < count; ++t)
        tours.push_back(Tour("T", {t % 3, (t + 1) % 3}));
    return tours;
}

}  // namespace

class TourPanelTest : public PanelFixture {
protected:
    // The base runs first, since MakePanel passes on the fixture's login handle and panorama.
    void SetUp() override {
        PanelFixture::SetUp();
        MakePanel(&view_);
    }

    // Replaces the panel as well as the camera. Geometry, selection and activity set on the old
    // panel are lost, so tests set them after this call.
    void UseCamera(const json& scenario) {
        RestartCamera(scenario.dump());
        MakePanel(&view_);
    }

    // The panel is left inactive, and each test activates it when its lists should load. With
    // knowsCanvas false it never hears a canvas size, which is the state before the first resize.
    void MakePanel(QWidget* parent, bool knowsCanvas = true) {
        panel_ = std::make_unique<CTourDlg>(parent);
        panel_->OnInitDialog();
        panel_->SetLoginHandle(loginHandle_);
        panel_->SetImagePath(panorama_);
        panel_->SetImageReady(true);
        if (knowsCanvas)
            panel_->OnCanvasResize(kCanvas.right, kCanvas.bottom);
    }

    // isHidden tells whether the button itself was hidden. isVisible would be false for each
    // button here as long as the window around the panel is not shown.
    std::vector<std::string> ShownSlots() {
        std::vector<std::string> shown;
        for (int slot = 0; slot < 8; ++slot)
            if (!panel_->SlotButton(slot)->isHidden())
                shown.push_back(panel_->SlotButton(slot)->text().toStdString());
        return shown;
    }

    // CanvasDraw is a static callback that gets its panel as the second argument, so it is called
    // here the way a canvas would call it.
    QImage PanelOverlay() {
        return Overlay([&](CPainter* painter) { CTourDlg::CanvasDraw(painter, panel_.get()); });
    }

    // The selected tour as its rule draws it: every point's box, outlined then filled, and then one line, two
    // pixels wide, from the middle of each box's right edge to the middle of the next box's left edge.
    static QImage TourAsItsRuleDraws(const PtzTourEntry& tour) {
        // Boxes come first and lines second, because a line drawn over a box gives other pixels
        // than a translucent box drawn over a line. The middle of an edge is an integer division:
        // top 10 and bottom 25 give 17.
        return Overlay([&](CPainter* painter) {
            for (int j = 0; j < tour.pointCount; ++j) {
                const QrxRect& box = tour.pointRects[j];
                painter->DrawFrame(box.left, box.top, box.right, box.bottom, 1, Rgb(154, 205, 53));
                painter->FillArea(box, Rgb(169, 255, 0), false);
            }
            // The bound j + 1 keeps the last point from looking for a next one, and a tour of one
            // point gets no line.
            for (int j = 0; j + 1 < tour.pointCount; ++j) {
                const QrxRect& from = tour.pointRects[j];
                const QrxRect& to = tour.pointRects[j + 1];
                painter->DrawLine(from.right, (from.top + from.bottom) / 2, to.left, (to.top + to.bottom) / 2,
                                  2, Rgb(166, 250, 0));
            }
        });
    }

    // Refers into the panel's own record, so a reload or resize changes what the reference shows.
    // A test that compares before and after must copy the entry.
    const PtzTourEntry& TourAt(int t) { return panel_->Tours().tours[t]; }

    // The panel is also a child of view_, which belongs to the base class. Members of this class
    // are destroyed before those of the base, so the panel is gone before its parent would delete
    // it.
    std::unique_ptr<CTourDlg> panel_;
};

TEST_F(TourPanelTest, OneButtonPerTourWithStartAndStop) {
    const struct {
        const char* name;
        json tours;
        std::vector<std::string> captions;
    } rows[] = {
        {"no tours", json::array(), {}},
        {"one tour", ToursOf(1), {"1"}},
        {"eight tours fill every slot", ToursOf(8), {"1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Three presets are enough for ToursOf, whose indices run from 0 to 2.
        UseCamera({{"presets", NumberedPresets(3)}, {"tours", row.tours}});
        panel_->SetActive(true);
        EXPECT_EQ(ShownSlots(), row.captions);
        // Start and Stop appear with the first tour and are hidden without one. Slot 0 stays
        // checked even while it is hidden, as the first row shows.
        EXPECT_EQ(!panel_->StartButton()->isHidden(), !row.captions.empty());
        EXPECT_EQ(!panel_->StopButton()->isHidden(), !row.captions.empty());
        EXPECT_TRUE(panel_->SlotButton(0)->IsChecked()) << "tour 0 is selected from the start";
    }
}

TEST_F(TourPanelTest, ControlsStandWhereTheirTableSaysWithTheirSkins) {
    // Eight tours put all slots in use, so the whole table can be checked.
    UseCamera({{"presets", NumberedPresets(3)}, {"tours", ToursOf(8)}});
    panel_->SetActive(true);
    // Two columns at x 4 and 30, with rows 23 pixels apart: 1, 24, 47, 70, 93. The control ids are
    // not one range, since the first slot is 1003 and the second continues at 1020.
    const std::vector<PlacedControl> table = {
        {1003, {4, 1, 22, 22}, SkinSquare},  {1020, {30, 1, 22, 22}, SkinSquare},
        {1021, {4, 24, 22, 22}, SkinSquare}, {1022, {30, 24, 22, 22}, SkinSquare},
        {1023, {4, 47, 22, 22}, SkinSquare}, {1024, {30, 47, 22, 22}, SkinSquare},
        {1025, {4, 70, 22, 22}, SkinSquare}, {1026, {30, 70, 22, 22}, SkinSquare},
        {1027, {4, 93, 22, 22}, SkinPlay},   {1028, {30, 93, 22, 22}, SkinStop},
    };
    ExpectControlsAsTabled(*panel_, table);
}

TEST_F(TourPanelTest, EveryPointTakesItsPresetsBoxAndThePathJoinsThem) {
    panel_->SetActive(true);  // the default camera: "Perimeter", "Close-ups", "Empty"
    ASSERT_EQ(panel_->Tours().count, 3);
    EXPECT_EQ(ShownSlots(), (std::vector<std::string>{"1", "2", "3"}));

    const PtzTourEntry& closeUps = TourAt(1);
    ASSERT_EQ(closeUps.pointCount, 4);
    // Preset numbers, not indices: number 7 is looked up at entry 6, which holds as long as the
    // default camera lists its presets in order from 1.
    const int presetNumbers[] = {7, 9, 11, 12};
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(closeUps.pointRects[j], panel_->Presets().entries[presetNumbers[j] - 1].box);

    const TourPath& path = panel_->Paths().paths[1];
    // Four points make three segments, and each segment stores its two ends, so the count is 2 * 4
    // - 2 = 6. Segment i takes the entries 2 * i and 2 * i + 1.
    ASSERT_EQ(path.count, 6);
    for (int i = 0; i < 3; ++i) {
        const QrxRect& from = closeUps.pointRects[i];
        const QrxRect& to = closeUps.pointRects[i + 1];
        EXPECT_EQ(path.points[2 * i][0], from.right);
        EXPECT_EQ(path.points[2 * i][1], (from.top + from.bottom) / 2);
        EXPECT_EQ(path.points[2 * i + 1][0], to.left);
        EXPECT_EQ(path.points[2 * i + 1][1], (to.top + to.bottom) / 2);
    }

    // Only the selected tour is drawn: its boxes, then its path over them.
    panel_->SelectTour(1, 1020);
    // The selection comes before the drawing, since CanvasDraw reads the panel's current
    // selection.
    const QImage overlay = PanelOverlay();
    const QrxRect& first = closeUps.pointRects[0];
    // One pixel down the left edge lies on the outline, with the fill blended over it. Three
    // pixels inside there is only fill over the white ground. The tolerance of 2 leaves room for
    // rounding in the blend.
    EXPECT_TRUE(Near(Pixel(overlay, first.left, first.top + 1), Translucent(kPointFill, kPointOutline), 2));
    EXPECT_TRUE(Near(Pixel(overlay, first.left + 3, first.top + 3), Translucent(kPointFill, Qt::white), 2));
    // The box of a preset that this tour does not visit must leave its place white, which shows
    // that the other tours are not painted.
    const QrxRect& other = TourAt(0).pointRects[0];  // preset 1, in no close-up
    EXPECT_EQ(Pixel(overlay, other.left + 1, other.bottom - 2), qRgb(255, 255, 255));
}

TEST_F(TourPanelTest, TheOverlayIsTheSelectedToursBoxesAndPathAndNothingElse) {
    // Presets at different tilts, so that every segment of a path runs between boxes, never along one.
    json presets = json::array();
    const double places[][2] = {{20, 40}, {120, 10}, {220, 60}, {300, 30}, {60, -5}};
    for (int i = 0; i < 5; ++i)
        presets.push_back({{"Index", i + 1}, {"Name", "P"}, {"Position", {places[i][0], places[i][1], 4.0}}});
    UseCamera({{"presets", presets},
               {"tours", {Tour("one point", {2}), Tour("three points", {0, 1, 3}), Tour("two", {4, 2})}}});
    panel_->SetActive(true);
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE("tour " + std::to_string(t));
        // Tour 0 belongs to control 1003 and tour t from 1 on to 1019 + t, so tour 2 is selected
        // with 1021.
        panel_->SelectTour(t, t == 0 ? 1003 : 1019 + t);
        ASSERT_GE(TourAt(t).pointCount, 1);
        const QImage drawn = PanelOverlay();
        // Without this check two blank images would count as a match in the next line.
        EXPECT_NE(drawn, FilledImage(kCanvas.right, kCanvas.bottom));
        EXPECT_EQ(drawn, TourAsItsRuleDraws(TourAt(t)));
    }

    // Inactive, the panel draws nothing on the canvas.
    panel_->SetActive(false);
    EXPECT_EQ(PanelOverlay(), FilledImage(kCanvas.right, kCanvas.bottom));
}

TEST_F(TourPanelTest, InactiveThePanelWritesNoStatusAndItsTooltipsFollowTheTexts) {
    UseCamera(
        {{"presets", NumberedPresets(2)}, {"faults", {{"configManager.getConfig", {{"error", true}}}}}});
    // The status text is placed within the panel, so the panel needs a size first. It is set after
    // UseCamera, which builds a new panel.
    panel_->setGeometry(0, 0, 58, 115);
    panel_->SetActive(true);
    ASSERT_FALSE(StatusText(*panel_).isEmpty());
    // The texts change while the panel is active, so the new tooltips can only come from the
    // deactivation that follows.
    view_.texts = {{"Start", "Starten"}, {"Stop", "Anhalten"}};
    panel_->SetActive(false);
    EXPECT_TRUE(StatusText(*panel_).isEmpty()) << "the status text is written only while active";
    EXPECT_EQ(panel_->StartButton()->toolTip(), "Starten") << "deactivation refreshes the tooltips too";
    EXPECT_EQ(panel_->StopButton()->toolTip(), "Anhalten");
}

TEST_F(TourPanelTest, TheSelectedTourIsDrawnOnTheViewsCanvas) {
    // This view has its own tour panel, and panel_ from the fixture plays no part here.
    CKeloMiraDlg view;
    MakeReadyView(view, panorama_, files_.Path("camera_scale_kelomira.jpg"));
    CTourDlg& panel = *view.TourPanel();
    panel.SetLoginHandle(loginHandle_);
    panel.SetActive(true);
    panel.SelectTour(1, 1020);
    // Repaint has to follow the selection, otherwise the picture would still show the canvas
    // without this tour.
    view.Canvas()->Repaint();
    const QImage picture = view.Canvas()->Picture();

    const TourPath& path = panel.Paths().paths[1];
    ASSERT_EQ(path.count, 6);
    int checked = 0;
    // Steps by two because each pair of entries is one segment. The end of one segment and the
    // start of the next lie on two sides of a box and are not joined.
    for (int k = 0; k + 1 < path.count; k += 2) {
        const int x1 = static_cast<int>(path.points[k][0]);
        const int x2 = static_cast<int>(path.points[k + 1][0]);
        const int y = static_cast<int>(path.points[k][1]);
        // The scan below follows a single row of pixels, which works only for a level segment.
        ASSERT_EQ(y, static_cast<int>(path.points[k + 1][1])) << "the close-ups share a tilt";
        // Along the segment, away from its ends, every pixel is the path's.
        for (int x = std::min(x1, x2) + 2; x < std::max(x1, x2) - 2; ++x, ++checked) {
            SCOPED_TRACE(testing::Message() << "segment " << k / 2 << " at x " << x);
            // The line is two pixels wide around y, so the path may be found in row y or in the
            // row above it.
            EXPECT_TRUE(Pixel(picture, x, y) == kPathColour || Pixel(picture, x, y - 1) == kPathColour);
        }
    }
    // Short segments could leave the loop above with nothing to do, and the test would pass
    // without looking at a pixel.
    EXPECT_GT(checked, 20);
}

TEST_F(TourPanelTest, StartAndStopRunTheSelectedTourOnTheCamera) {
    view_.texts = {{"Start", "Starten"}, {"Stop", "Anhalten"}};
    // The window must be large enough to hold the panel, since the click below is aimed at a point
    // of the window.
    view_.resize(200, 200);
    UseCamera({{"tourSecondMs", 50}, {"speeds", {{"pan", 900}, {"tilt", 900}, {"zoom", 200}}}});
    panel_->setGeometry(0, 0, 58, 115);
    panel_->SetActive(true);
    EXPECT_EQ(panel_->StartButton()->toolTip(), "Starten");
    EXPECT_EQ(panel_->StopButton()->toolTip(), "Anhalten");
    view_.show();
    QApplication::setActiveWindow(&view_);
    // Qt gives keyboard focus only within the active window, so the hasFocus checks below depend
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view_));

    // Tour id 0 is labelled 1 and started as 1.
    ASSERT_EQ(TourAt(0).id, 0);
    ASSERT_EQ(panel_->SlotButton(0)->text(), "1");
    // The click goes to the window and has to find the button by its position. The button's
    // geometry is relative to the panel, and it fits the window because the panel sits at 0, 0.
    QTest::mouseClick(view_.windowHandle(), Qt::LeftButton, {}, panel_->StartButton()->geometry().center());
    EXPECT_EQ(Commands(), (CommandList{{"StartTour", 1}}));
    // The click moves focus from Start back to the slot of the selected tour.
    EXPECT_TRUE(panel_->SlotButton(0)->hasFocus());
    EXPECT_EQ(MovementAction(), "Tour");
    const std::string sent =
        R"({"object":)" + std::to_string(CServiceRegistry::Instance().GetPtzId()) +
        R"(, "method" : "ptz.start", "params" : {"channel" : 0, "code" : "StartTour","arg1" : 1,"arg2" : 0,"arg3" : 0}})";
    const auto texts = debug_.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), sent), texts.end()) << "the request is written out";

    panel_->SlotButton(1)->click();
    EXPECT_EQ(panel_->SelectedTour(), 1);
    EXPECT_EQ(panel_->SelectedControl(), 1020);
    EXPECT_TRUE(panel_->SlotButton(1)->IsChecked());
    EXPECT_FALSE(panel_->SlotButton(0)->IsChecked());
    // Slot 1 is the second tour, so Stop sends 2. The camera is still running tour 1 at this point
    // and keeps doing so.
    panel_->StopButton()->click();
    EXPECT_TRUE(panel_->SlotButton(1)->hasFocus());
    EXPECT_EQ(Commands(), (CommandList{{"StartTour", 1}, {"StopTour", 2}}));
    EXPECT_EQ(MovementAction(), "Tour") << "stopping another tour changes nothing";

    // Selecting the first tour again makes Stop send 1, the tour that runs, and the movement ends.
    panel_->SelectTour(0, 1003);
    panel_->StopButton()->click();
    EXPECT_EQ(MovementAction(), "None");
}

TEST_F(TourPanelTest, ATourWithoutPointsSaysSoAndSendsNothing) {
    // Set before the panel is activated. The translated text, not its key, is what the canvas must
    // show.
    view_.texts["emptyTour"] = "Leere Tour";
    panel_->SetActive(true);
    panel_->SlotButton(2)->click();  // the default camera's "Empty"
    ASSERT_EQ(TourAt(2).pointCount, 0);
    // The expected image holds the message alone, so any box or line drawn along with it would
    // fail the comparison.
    EXPECT_EQ(PanelOverlay(),
              Overlay([&](CPainter* painter) { DrawCanvasMessage(*painter, kCanvas, "Leere Tour"); }));
    panel_->StartButton()->click();
    panel_->StopButton()->click();
    EXPECT_TRUE(Commands().empty());

    // Without a panorama only the failure text.
    panel_->SetImageReady(false);
    // The empty tour is still selected, so this also shows that the missing panorama takes
    // precedence over the message about the empty tour. The expected text is the key itself.
    EXPECT_EQ(PanelOverlay(), Overlay([&](CPainter* painter) {
                  DrawCanvasMessage(*painter, kCanvas, CTourDlg::kFailureKey);
              }));
}

TEST_F(TourPanelTest, ASelectionBeyondAReloadedSmallerListDrawsAndSendsNothing) {
    panel_->SetActive(true);
    panel_->SlotButton(1)->click();
    // RestartCamera is used instead of UseCamera to keep the panel, and with it the selection of
    // tour 1, while the new list has only tour 0.
    RestartCamera(json{{"presets", NumberedPresets(3)}, {"tours", ToursOf(1)}}.dump());
    panel_->SetLoginHandle(loginHandle_);
    panel_->SetActive(true);
    EXPECT_EQ(ShownSlots(), (std::vector<std::string>{"1"}));
    // The selection is kept and not moved to a tour that exists. Drawing and sending therefore
    // have to check it against the current count.
    EXPECT_EQ(panel_->SelectedTour(), 1);
    EXPECT_TRUE(panel_->SlotButton(1)->IsChecked());
    EXPECT_EQ(PanelOverlay(), FilledImage(kCanvas.right, kCanvas.bottom));
    panel_->StartButton()->click();
    EXPECT_TRUE(Commands().empty());
}

TEST_F(TourPanelTest, AResizeMovesThePointsAndRebuildsThePaths) {
    panel_->SetActive(true);
    // A copy, not a reference, because the resize rewrites the record that TourAt refers to.
    const PtzTourEntry before = TourAt(0);
    panel_->OnCanvasResize(2 * kCanvas.right, 2 * kCanvas.bottom);
    for (int j = 0; j < before.pointCount; ++j) {
        const QrxRect& r = before.pointRects[j];
        // Boxes scale with the canvas from their current place: twice the size turns 10, 20, 30,
        // 40 into 20, 40, 60, 80.
        EXPECT_EQ(TourAt(0).pointRects[j], (QrxRect{2 * r.left, 2 * r.top, 2 * r.right, 2 * r.bottom}));
    }
    const QrxRect& first = TourAt(0).pointRects[0];
    // The path must be built again from the moved boxes, or it would still start at the old edge.
    EXPECT_EQ(panel_->Paths().paths[0].points[0][0], first.right);
    EXPECT_EQ(panel_->Paths().paths[0].points[0][1], (first.top + first.bottom) / 2);

    // The first size heard while the canvas is unknown leaves the points where they are.
    MakePanel(&view_, false);
    panel_->SetActive(true);
    // There is no earlier size to scale from, so the ratio that moves the boxes cannot be formed
    // and the first size is only remembered.
    const QrxRect unplaced = TourAt(0).pointRects[1];
    panel_->OnCanvasResize(kCanvas.right, kCanvas.bottom);
    EXPECT_EQ(TourAt(0).pointRects[1], unplaced);
}

TEST_F(TourPanelTest, WithoutToursThePanelSaysSo) {
    UseCamera(
        {{"presets", NumberedPresets(2)}, {"faults", {{"configManager.getConfig", {{"error", true}}}}}});
    panel_->setGeometry(0, 0, 58, 115);
    panel_->SetActive(true);
    EXPECT_TRUE(ShownSlots().empty());
    const QRect text = StatusText(*panel_);
    ASSERT_FALSE(text.isEmpty());
    // The panel is 58 by 115, so its middle is at about 29, 57. The text may be off by 8 pixels up
    // or down and by 2 sideways, which leaves room for font differences.
    EXPECT_GE(text.top(), 57 - 8);
    EXPECT_LE(text.bottom(), 57 + 8);
    EXPECT_NEAR(text.center().x(), 29, 2);
}

TEST_F(TourPanelTest, AHostileCameraIsReadOnlyAsFarAsTheRecordsHoldIt) {
    json tours = json::array();
    json many = json::array();
    // 301 points are one more than a tour record holds, and the nine tours below are one more than
    // the list holds.
    for (int j = 0; j < 301; ++j)
        many.push_back({{"PresetIndex", j % 2}, {"Duration", 1}, {"Speed", 1}});
    tours.push_back({{"Name", ""}, {"Enable", true}, {"Presets", many}});
    for (int t = 1; t < 9; ++t)
        tours.push_back({{"Name", "T"},
                         {"Enable", true},
                         {"Presets", {{{"PresetIndex", 40}, {"Duration", 1}, {"Speed", 1}}}}});
    // The whole reply is given as a fault, so the panel gets these counts exactly as written here.
    const json reply = {{"result", true}, {"params", {{"table", tours}}}};
    UseCamera(
        {{"presets", NumberedPresets(2)}, {"faults", {{"configManager.getConfig", {{"reply", reply}}}}}});
    panel_->SetActive(true);
    EXPECT_EQ(panel_->Tours().count, 8);
    EXPECT_EQ(ShownSlots().size(), 8u);
    EXPECT_EQ(TourAt(0).pointCount, 300);
    // The 300 points that are kept make 299 segments with two ends each, which is 598.
    EXPECT_EQ(panel_->Paths().paths[0].count, 598);
    EXPECT_EQ(TourAt(3).pointRects[0], (QrxRect{0, 0, 0, 0})) << "no preset 41: the parsed rectangle stays";
    // The pictures are not compared. Each tour is drawn, and the resize after the loop walks the
    // same records, to show that the cut counts hold there too.
    for (int t = 0; t < 8; ++t) {
        panel_->SelectTour(t, CTourDlg::kSlotControls[static_cast<size_t>(t)]);
        PanelOverlay();
    }
    panel_->OnCanvasResize(300, 80);
}

const QRgb kRunning = qRgb(220, 40, 40);

// A tour started elsewhere shows within a second: its button marked, its path in the running colour when
// selected, and the mark on Stop for it and on Start for a tour that does not run. Stopped, the marks go.
TEST_F(TourPanelTest, TheRunningTourIsMarkedWhoeverStartedIt) {
    RestartCamera(
        json{{"presets", NumberedPresets(3)}, {"tours", ToursOf(2)}, {"tourSecondMs", 5000}}.dump());
    // Following the camera is tested in a shown window with its event loop running, which the QTRY
    // checks below keep going while they wait.
    CKeloMiraDlg view;
    MakeReadyView(view, panorama_, files_.Path("camera_scale_kelomira.jpg"));
    CTourDlg& panel = *view.TourPanel();
    panel.SetLoginHandle(loginHandle_);
    panel.SetActive(true);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(panel.IsFollowing());
    // The id comes from the camera's answers, so it is waited for. -1 means that no tour runs.
    QTRY_COMPARE_WITH_TIMEOUT(panel.RunningTourId(), -1, 1500);
    QTRY_VERIFY_WITH_TIMEOUT(panel.StartButton()->IsMarked(), 1500);
    EXPECT_FALSE(panel.SlotButton(0)->IsMarked());

    // Started on the camera directly, past the panel, so the panel can learn of it only by asking.
    // The id counts from zero here and belongs to slot 1, whose caption is 2.
    ASSERT_EQ(Camera().Services()->StartTour(1), camera::PtzModel::TourCommand::Done);
    QTRY_COMPARE_WITH_TIMEOUT(panel.RunningTourId(), 1, 1200);
    EXPECT_TRUE(panel.SlotButton(1)->IsMarked());
    EXPECT_FALSE(panel.SlotButton(0)->IsMarked());
    // The grab renders the button as it looks now, and the pixel checked is next to its top right
    // corner.
    const QImage marked = panel.SlotButton(1)->grab().toImage();
    EXPECT_EQ(Pixel(marked, marked.width() - 2, 1), kRunning) << "the mark in the corner";
    EXPECT_NE(Pixel(panel.SlotButton(0)->grab().toImage(), marked.width() - 2, 1), kRunning);
    // The selected tour is index 0 with the caption 1, while the running one is index 1. The mark
    // on Start belongs to the selection, not to the running tour.
    EXPECT_TRUE(panel.StartButton()->IsMarked()) << "tour 1 is selected, and it does not run";
    EXPECT_FALSE(panel.StopButton()->IsMarked());

    panel.SelectTour(1, 1020);
    EXPECT_TRUE(panel.StopButton()->IsMarked());
    EXPECT_FALSE(panel.StartButton()->IsMarked());
    const QImage overlay = Overlay([&](CPainter* painter) { CTourDlg::CanvasDraw(painter, &panel); });
    const TourPath& path = panel.Paths().paths[1];
    // Half way along the first segment, clear of the boxes at both ends. Taking y from one end
    // relies on the segment being level.
    const int x = static_cast<int>((path.points[0][0] + path.points[1][0]) / 2);
    const int y = static_cast<int>(path.points[0][1]);
    EXPECT_TRUE(Pixel(overlay, x, y) == kRunning || Pixel(overlay, x, y - 1) == kRunning)
        << "the running colour";

    Camera().Services()->StopTour(1);
    QTRY_COMPARE_WITH_TIMEOUT(panel.RunningTourId(), -1, 1200);
    EXPECT_FALSE(panel.SlotButton(1)->IsMarked());
    EXPECT_TRUE(panel.StartButton()->IsMarked());
}
