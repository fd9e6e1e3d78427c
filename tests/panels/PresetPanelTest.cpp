/*
 * Drives the preset panel against a simulated camera and checks three results: the controls shown,
 * the commands the camera receives and the pixels drawn on the canvas. A test usually describes a
 * camera, which also rebuilds the panel, and then activates it; activation is what loads the
 * presets and resets page and selection. Boxes, positions and the selection are indexed by place
 * in the whole list, while slot buttons count from 0 on the current page and send the preset's own
 * number.
 */
#include "canvas/CanvasMessage.h"
#include "generation/CoordinateMapping.h"
#include "panels/PresetDlg.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/ControlId.h"

#include "PresetPanelFixture.h"

#include <QLabel>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kelomira;
using nlohmann::json;

namespace {

// Inner pixels are compared with the fill blended over the white canvas, corner pixels with the
// fill blended over the outline.
const QColor kPresetOutline(185, 198, 208);
const QColor kPresetFill(0, 255, 255);
const QColor kSelectedOutline(154, 205, 53);
const QColor kSelectedFill(169, 255, 0);

}  // namespace

class PresetPanelTest : public PresetPanelFixture {};

// Control 1015 goes back a page and 1016 forward. Twenty presets make three pages, so the third
// click on 1016 changes nothing and the page still shows 17 to 20. With no presets the indicator
// keeps the text "1/1" but is hidden along with both arrows.
TEST_F(PresetPanelTest, PagesOfEightWithArrowsThatStopAtTheEnds) {
    const struct {
        const char* name;
        int presets;
        std::vector<int> clicks;  // arrow controls clicked in turn
        const char* indicator;
        std::vector<std::string> captions;
    } rows[] = {
        {"no presets", 0, {}, "1/1", {}},
        {"eight presets: one full page", 8, {}, "1/1", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"next on the only page", 8, {1016}, "1/1", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"nine presets", 9, {}, "1/2", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"nine presets, second page", 9, {1016}, "2/2", {"9"}},
        {"next on the last page", 9, {1016, 1016}, "2/2", {"9"}},
        {"previous on page 1", 9, {1015}, "1/2", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"there and back", 9, {1016, 1015}, "1/2", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"twenty presets, last page", 20, {1016, 1016, 1016}, "3/3", {"17", "18", "19", "20"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new camera and panel for each row, so that no page carries over from the row before.
        UseCamera({{"presets", NumberedPresets(row.presets)}});
        panel_->SetActive(true);
        for (int control : row.clicks)
            Control(control).click();
        EXPECT_EQ(Indicator().text().toStdString(), row.indicator);
        EXPECT_EQ(ShownSlots(), row.captions);
        const bool anyShown = !row.captions.empty();
        EXPECT_EQ(!Control(1015).isHidden(), anyShown);
        EXPECT_EQ(!Control(1016).isHidden(), anyShown);
        EXPECT_EQ(!Indicator().isHidden(), anyShown);
        EXPECT_EQ(panel_->Presets().count, row.presets);
    }
    EXPECT_TRUE(Sent("ptz.start").empty()) << "paging sends nothing";
}

// The slots' control numbers are not consecutive: slot 0 is 1002 and slot 1 is 1008, after which
// they run on to 1014. Slots fill row by row, two columns wide, with rows 23 pixels apart. The
// indicator fills the gap between the arrows, from 11 to 11 + 35 = 46.
TEST_F(PresetPanelTest, ControlsStandWhereTheirTableSaysWithTheirSkins) {
    UseCamera({{"presets", NumberedPresets(9)}});
    panel_->SetActive(true);
    const std::vector<PlacedControl> table = {
        {1002, {4, 1, 22, 22}, SkinSquare},     {1008, {30, 1, 22, 22}, SkinSquare},
        {1009, {4, 24, 22, 22}, SkinSquare},    {1010, {30, 24, 22, 22}, SkinSquare},
        {1011, {4, 47, 22, 22}, SkinSquare},    {1012, {30, 47, 22, 22}, SkinSquare},
        {1013, {4, 70, 22, 22}, SkinSquare},    {1014, {30, 70, 22, 22}, SkinSquare},
        {1015, {0, 98, 11, 11}, SkinLeftArrow}, {1016, {46, 98, 11, 11}, SkinRightArrow},
    };
    ExpectControlsAsTabled(*panel_, table);
    EXPECT_EQ(Indicator().geometry(), QRect(11, 98, 35, 11));
    EXPECT_EQ(Indicator().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

TEST_F(PresetPanelTest, ASlotCallsItsPresetOnThatPageAndStaysSelected) {
    // Numbers far from their places in the list, so that a number sent is not an index.
    json presets = NumberedPresets(12);
    for (size_t i = 0; i < presets.size(); ++i)
        presets[i]["Index"] = 100 + 3 * static_cast<int>(i);
    UseCamera({{"presets", presets}, {"speeds", {{"pan", 900}, {"tilt", 900}, {"zoom", 200}}}});
    panel_->SetActive(true);

    Control(1016).click();
    ASSERT_EQ(Indicator().text(), "2/2");
    ASSERT_EQ(ShownSlots(), (std::vector<std::string>{"124", "127", "130", "133"}));
    // Slot 2 on the second page is entry 8 + 2 = 10, whose number is 100 + 3 * 10 = 130. Sending
    // the slot, the entry or the entry plus one would each give a different number.
    panel_->SlotButton(2)->click();  // control 1009
    EXPECT_EQ(panel_->SelectedPreset(), 10);
    EXPECT_EQ(Commands(), (std::vector<std::pair<std::string, int>>{{"GotoPreset", 130}}));
    EXPECT_EQ(Sent("ptz.start").back(),
              json::parse(R"({"channel":0,"code":"GotoPreset","arg1":130,"arg2":0,"arg3":0})"));

    // The selection outlives a page change and is drawn in its own colours, over the other boxes.
    Control(1015).click();
    EXPECT_EQ(panel_->SelectedPreset(), 10);
    // Read from the full list, since entry 10 has no slot button on page 1.
    const Rect selected = panel_->Presets().entries[10].box;
    const QImage overlay = PanelOverlay();
    EXPECT_TRUE(
        Near(Pixel(overlay, selected.left, selected.top), Translucent(kSelectedFill, kSelectedOutline), 3));

    // Each activation starts afresh.
    panel_->SetActive(true);
    // -1 means that nothing is selected.
    EXPECT_EQ(panel_->SelectedPreset(), -1);
    EXPECT_EQ(Indicator().text(), "1/2");
}

// Unlike the other tests, which call click() on a button, this one sends a mouse event to the
// window and follows the command until the camera has moved. The window must therefore be laid
// out, shown and exposed before the click.
TEST_F(PresetPanelTest, TheDefaultCameraShowsTwoPagesAndAClickSendsItThere) {
    view_.resize(200, 200);
    panel_->setGeometry(10, 10, 58, 115);
    panel_->SetActive(true);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    EXPECT_EQ(Indicator().text(), "1/2");
    EXPECT_EQ(ShownSlots().size(), 8u);

    CSkinButton& third = *panel_->SlotButton(2);
    // The point (11, 11) is the middle of a 22 by 22 slot, mapped to the view because the event
    // goes to the view's window.
    QTest::mouseClick(view_.windowHandle(), Qt::LeftButton, {}, third.mapTo(&view_, QPoint(11, 11)));
    ASSERT_EQ(Commands(), (std::vector<std::pair<std::string, int>>{{"GotoPreset", 3}}));

    const double* target = panel_->Presets().entries[2].position;
    // Idle alone would not do, as the camera can also be idle before the move begins; the first
    // coordinate must have arrived as well.
    QTRY_VERIFY_WITH_TIMEOUT(std::string(CameraStatus().state) == "Idle" &&
                                 std::abs(CameraStatus().position[0] - target[0]) < 0.01,
                             5000);
    const PtzStatus status = CameraStatus();
    EXPECT_NEAR(status.position[1], target[1], 0.01);
    EXPECT_NEAR(status.position[2], target[2], 0.01);
    EXPECT_EQ(MovementAction(), "Preset");
}

TEST_F(PresetPanelTest, EveryPresetIsABoxOnThePanoramaAndWithoutOneOnlyTheFailureText) {
    UseCamera({{"presets",
                {{{"Index", 1}, {"Name", "West"}, {"Position", {60, 10, 3}}},
                 {{"Index", 2}, {"Name", "East"}, {"Position", {240, 40, 3}}}}}});
    panel_->SetActive(true);
    const Rect west = panel_->Presets().entries[0].box;
    const Rect east = panel_->Presets().entries[1].box;
    // The camera's own boxes, mapped onto the canvas.
    ASSERT_EQ(west, RescaleRect(kCanvas, Rect{667, 258, 933, 408}, PanoramaRect));

    QImage overlay = PanelOverlay();
    // Right and bottom lie just outside a box, so its last drawn pixel is at right - 1 and bottom
    // - 1.
    for (const Rect& box : {west, east}) {
        EXPECT_TRUE(Near(Pixel(overlay, box.left, box.top), Translucent(kPresetFill, kPresetOutline), 2));
        EXPECT_TRUE(
            Near(Pixel(overlay, box.right - 1, box.bottom - 1), Translucent(kPresetFill, kPresetOutline), 2));
        // Inside, below the name at the box's top.
        EXPECT_TRUE(Near(Pixel(overlay, (box.left + box.right) / 2, box.bottom - 2),
                         Translucent(kPresetFill, Qt::white), 2));
    }
    // West holds the leftmost and topmost edges and East the rightmost and bottommost, so these
    // bounds prove that nothing, names included, is drawn outside the area the two boxes span.
    // QRect's second point is inclusive, hence the - 1.
    EXPECT_EQ(MatchingBounds(overlay, [](QRgb p) { return p != qRgb(255, 255, 255); }),
              QRect(QPoint(west.left, west.top), QPoint(east.right - 1, east.bottom - 1)));

    // Without a panorama: the looked-up failure text, exactly as the canvas writes it, and no box.
    view_.texts[CPresetDlg::kFailureKey] = "Kein Panorama";
    const QImage expected =
        Overlay([&](CPainter* painter) { DrawCanvasMessage(*painter, kCanvas, "Kein Panorama"); });
    // Takes each condition alone: first a good path with the ready flag off, then the flag on with
    // a file that does not exist. The presets stay loaded in both cases, so missing boxes come
    // from the drawing and not from an empty list.
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready ? "the file is missing" : "not ready");
        panel_->SetImageReady(ready);
        panel_->SetImagePath(ready ? files_.Path("missing.jpg") : panorama_);
        overlay = PanelOverlay();
        EXPECT_EQ(overlay, expected);
        EXPECT_TRUE(Near(Pixel(overlay, west.left, west.top), Qt::white, 0));
    }

    // An inactive panel draws nothing.
    panel_->SetActive(false);
    EXPECT_EQ(PanelOverlay(), FilledImage(kCanvas.right, kCanvas.bottom));
}

// Boxes are scaled by the ratio of the new canvas size to the previous one. Doubling keeps the
// expected edges whole numbers, so they can be compared exactly.
TEST_F(PresetPanelTest, AResizeMovesTheBoxesWithTheCanvas) {
    UseCamera({{"presets", NumberedPresets(3)}});
    panel_->SetActive(true);
    std::vector<Rect> before;
    for (int i = 0; i < 3; ++i)
        before.push_back(panel_->Presets().entries[i].box);
    panel_->OnCanvasResize(2 * kCanvas.right, 2 * kCanvas.bottom);
    for (int i = 0; i < 3; ++i) {
        const Rect& r = before[static_cast<size_t>(i)];
        EXPECT_EQ(panel_->Presets().entries[i].box, (Rect{2 * r.left, 2 * r.top, 2 * r.right, 2 * r.bottom}));
    }

    // A panel that never heard the canvas's size takes the first one as it is.
    MakePanel(false);
    panel_->SetActive(true);
    const Rect unplaced = panel_->Presets().entries[1].box;
    // There is no previous size to form a ratio with, so this call records the canvas and leaves
    // the boxes alone.
    panel_->OnCanvasResize(kCanvas.right, kCanvas.bottom);
    EXPECT_EQ(panel_->Presets().entries[1].box, unplaced);
    EXPECT_EQ(panel_->CanvasRect(), kCanvas);
}

TEST_F(PresetPanelTest, WithoutPresetsThePanelSaysSo) {
    UseCamera({{"presets", json::array()}});
    panel_->setGeometry(0, 0, 58, 115);
    const auto text = [&] { return StatusText(*panel_); };
    EXPECT_TRUE(text().isEmpty()) << "nothing before it is active";

    panel_->SetActive(true);
    const QRect shown = text();
    // 57 is the middle line of the panel's 115 pixels, and 29 is half its width of 58.
    ASSERT_FALSE(shown.isEmpty());
    // Black, 16 pixels high from the middle line up, centred on the panel's middle.
    EXPECT_GE(shown.top(), 57 - 8);
    EXPECT_LE(shown.bottom(), 57 + 8);
    EXPECT_NEAR(shown.center().x(), 29, 2);

    // Through the host's texts, looked up at every activation.
    const QImage untranslated = Rendered(*panel_);
    // Changing the text is not enough; the panel has to be activated again to pick it up.
    view_.texts[CPresetDlg::kStatusKey] = "LEER";
    panel_->SetActive(true);
    EXPECT_NE(Rendered(*panel_), untranslated);
}

// The presets come from two requests, the list and the configuration, and only the configuration
// has positions. Without the list, its three entries are used and placed with one request. Without
// the configuration, the three are listed but there is nothing to place, so no placement request
// goes out and the boxes stay zero. The faults differ in kind too: an error reply, a dropped
// request and a malformed reply.
TEST_F(PresetPanelTest, FailedRequestsLeaveWhatTheOtherGave) {
    struct Row {
        const char* name;
        json faults;
        int count;
        size_t placements;  // getKeloMiraPoints requests
    };
    const Row rows[] = {
        {"no preset list: the configuration alone", {{"ptz.getPresets", {{"error", true}}}}, 3, 1},
        {"no configuration: listed but not placed", {{"configManager.getConfig", {{"error", true}}}}, 3, 0},
        {"neither",
         {{"ptz.getPresets", {{"drop", true}}}, {"configManager.getConfig", {{"malformed", true}}}},
         0,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UseCamera({{"presets", NumberedPresets(3)}, {"faults", row.faults}});
        panel_->SetActive(true);
        EXPECT_EQ(panel_->Presets().count, row.count);
        EXPECT_EQ(Camera().CountRequests("keloMiraControl.getKeloMiraPoints"), row.placements);
        EXPECT_EQ(ShownSlots().size(), static_cast<size_t>(row.count));
        // With no presets there is no loaded entry whose box could be checked.
        if (row.placements == 0 && row.count > 0) {
            EXPECT_EQ(panel_->Presets().entries[0].box, (Rect{0, 0, 0, 0}));
        }
    }
}

// The list holds at most 300 presets, so the 301st is dropped and page 38 ends at 300. Entries
// numbered 0 or below are left out, but an empty name is no reason to drop preset 7. A position
// that cannot be placed costs no entry either: the default camera's twelve all remain.
TEST_F(PresetPanelTest, AHostileCameraIsReadOnlyAsFarAsTheListHoldsIt) {
    json many = json::array();
    json table = json::array();
    for (int i = 0; i < 301; ++i) {
        many.push_back({{"Index", i + 1}, {"Name", "P"}});
        table.push_back({{"Index", i + 1}, {"Name", "P"}, {"Position", {1.0 * (i % 359), 10, 1}}});
    }
    // Wraps a value as a successful reply, so the panel meets odd contents in a well-formed
    // answer.
    const auto reply = [](const char* member, const json& value) {
        return json{{"reply", {{"result", true}, {"params", {{member, value}}}}}};
    };
    struct Row {
        const char* name;
        json faults;
        int count;
        const char* lastPage;
        std::vector<std::string> lastCaptions;
    };
    const Row rows[] = {
        {"301 presets",
         {{"ptz.getPresets", reply("presets", many)}, {"configManager.getConfig", reply("table", table)}},
         300,
         "38/38",
         {"297", "298", "299", "300"}},
        {"numbers of 0 and below, an empty name",
         {{"ptz.getPresets",
           reply("presets",
                 json::parse(R"([{"Index":0,"Name":"a"},{"Index":-4,"Name":"b"},{"Index":7,"Name":""}])"))},
          {"configManager.getConfig", reply("table", json::array())}},
         1,
         "1/1",
         {"7"}},
        {"positions the camera cannot place",
         {{"configManager.getConfig",
           reply("table", json::parse(R"([{"Index":1,"Name":"a","Position":[1e300,-1e300,0]}])"))}},
         12,
         "2/2",
         {"9", "10", "11", "12"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UseCamera({{"faults", row.faults}});
        panel_->SetActive(true);
        EXPECT_EQ(panel_->Presets().count, row.count);
        // Going from page 1 to page 38 takes 37 clicks; the rest must leave the last page in
        // place.
        for (int i = 0; i < 40; ++i)
            Control(1016).click();
        EXPECT_EQ(Indicator().text().toStdString(), row.lastPage);
        EXPECT_EQ(ShownSlots(), row.lastCaptions);
        // The click and the drawing have no expectations of their own; they run the code that uses
        // the entries just loaded.
        panel_->SlotButton(0)->click();
        PanelOverlay();
    }
}
