// Saving, renaming and deleting presets from a slot's context menu, against the simulated camera.
#include "panels/PresetNameDlg.h"
#include "text/KeyedTexts.h"

#include "PresetPanelFixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kelomira;
using nlohmann::json;

// Compares what the panel shows with what the simulated camera holds after a change. A test that
// needs its own presets sets up the camera first and activates the panel afterwards, since the
// panel shows that camera's presets from then on.
class PresetEditingTest : public PresetPanelFixture {
protected:
    // The presets the camera holds now, as (number, name).
    std::vector<std::pair<int, std::string>> CameraPresets() {
        // Read straight from the simulated camera's state and not through the panel, so a change
        // that the panel merely shows would be noticed.
        std::vector<std::pair<int, std::string>> presets;
        for (const auto& preset : Camera().Services()->Setup().presets)
            presets.emplace_back(preset.number, preset.name);
        return presets;
    }

    // Every later name asked for is answered with name; the names the panel offered are kept.
    void AnswerNames(std::optional<std::string> name) {
        offered_.clear();
        // The panel calls this function later, after AnswerNames has returned, so name is copied
        // into it. An empty optional stands for a cancelled dialog.
        panel_->SetNameAsker([this, name](const std::string& offered) {
            offered_.push_back(offered);
            return name;
        });
    }

    // Slots count from 0 within the page shown, while preset numbers start at 1: slot 0 can hold
    // preset 9 on page 2.
    std::string Tooltip(int slot) { return panel_->SlotButton(slot)->toolTip().toStdString(); }

    // The menu's entries as (text, enabled).
    static std::vector<std::pair<std::string, bool>> Entries(const QMenu& menu) {
        // In menu order, which the tests rely on: entry 0 saves, 1 renames and 2 deletes.
        std::vector<std::pair<std::string, bool>> entries;
        for (QAction* action : menu.actions())
            entries.emplace_back(action->text().toStdString(), action->isEnabled());
        return entries;
    }

    std::vector<std::string> offered_;
};

// Types text into edit key by key; a character beyond ASCII comes as the text of a key the layout lacks.
static void TypeInto(QLineEdit* edit, const QString& text) {
    // Goes through UTF-16 units: ü is 0xFC, not below 0x80, and so takes the second way.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

TEST_F(PresetEditingTest, SaveIntoAnEmptySlotAndOverOneRenameAndDelete) {
    UseCamera({{"presets", NumberedPresets(3)}});
    panel_->SetActive(true);
    ASSERT_EQ(Tooltip(0), "1: Preset 1");

    // An empty slot saves a new preset one above the highest number, under the name asked for.
    AnswerNames("Dock");
    // Slot 5 is empty with three presets, yet the new one gets number 3 + 1 = 4 and appears in the
    // first free slot, 3.
    panel_->MakeSlotMenu(5)->actions().at(0)->trigger();
    EXPECT_EQ(offered_, std::vector<std::string>{""});
    EXPECT_EQ(CameraPresets(), (std::vector<std::pair<int, std::string>>{
                                   {1, "Preset 1"}, {2, "Preset 2"}, {3, "Preset 3"}, {4, "Dock"}}));
    EXPECT_EQ(panel_->Presets().count, 4);
    EXPECT_EQ(ShownSlots(), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Tooltip(3), "4: Dock");
    EXPECT_NE(panel_->Presets().entries[3].box.right, 0) << "the new preset is placed on the canvas";

    // Saved over, a preset takes the camera's position now and keeps its name without asking.
    panel_->SaveSlot(0);
    EXPECT_EQ(offered_.size(), 1u);
    const auto saved = Camera().Services()->Setup().presets.front();
    const auto now = Camera().Services()->PositionNow();
    EXPECT_EQ(saved.name, "Preset 1");
    EXPECT_NEAR(saved.position.pan, now.pan, 1e-6);
    EXPECT_NEAR(saved.position.tilt, now.tilt, 1e-6);
    // No position is sent; the camera takes its own current one, as the two checks above show.
    EXPECT_EQ(Sent("ptz.setPreset").back(), json::parse(R"({"index":1,"name":"Preset 1"})"));

    // Renamed: the current name is offered.
    AnswerNames("Yard");
    panel_->MakeSlotMenu(1)->actions().at(1)->trigger();
    EXPECT_EQ(offered_, std::vector<std::string>{"Preset 2"});
    EXPECT_EQ(CameraPresets()[1], (std::pair<int, std::string>{2, "Yard"}));
    EXPECT_EQ(Tooltip(1), "2: Yard");

    // Deleted: the slots after it move up.
    panel_->MakeSlotMenu(2)->actions().at(2)->trigger();
    // Numbers may have gaps after a delete: preset 4 moves to slot 2 but stays 4.
    EXPECT_EQ(CameraPresets(),
              (std::vector<std::pair<int, std::string>>{{1, "Preset 1"}, {2, "Yard"}, {4, "Dock"}}));
    EXPECT_EQ(ShownSlots(), (std::vector<std::string>{"1", "2", "4"}));
    EXPECT_EQ(Tooltip(2), "4: Dock");
    EXPECT_TRUE(panel_->Message().empty());

    // A cancelled name sends nothing.
    AnswerNames(std::nullopt);
    panel_->RenameSlot(0);
    panel_->SaveSlot(6);
    // The counts are those of the steps before: one rename to Yard, and two saves, Dock and the
    // one over preset 1.
    EXPECT_EQ(Camera().CountRequests("ptz.renamePreset"), 1u);
    EXPECT_EQ(Camera().CountRequests("ptz.setPreset"), 2u);
}

TEST_F(PresetEditingTest, TheMenuOffersWhatTheSlotAllowsInTheHostsWords) {
    UseCamera({{"presets", NumberedPresets(9)}});
    view_.texts["menu_DeletePreset"] = "Löschen";
    panel_->SetActive(true);
    using Entries_ = std::vector<std::pair<std::string, bool>>;
    // Löschen alone comes from the host; the entries without a host text keep their English words.
    EXPECT_EQ(Entries(*panel_->MakeSlotMenu(0)),
              (Entries_{{"Save the camera's position here", true}, {"Rename…", true}, {"Löschen", true}}));
    Control(1016).click();
    // Page 2 shows preset 9 alone: slot 1 is empty and offers only a new preset, numbered 10.
    EXPECT_EQ(Entries(*panel_->MakeSlotMenu(1)),
              (Entries_{{"Save the camera's position here", true}, {"Rename…", false}, {"Löschen", false}}));
    AnswerNames("Ten");
    panel_->SaveSlot(1);
    EXPECT_EQ(Sent("ptz.setPreset").back(), json::parse(R"({"index":10,"name":"Ten"})"));
    // Ten presets at eight to a page still make two pages, and the page shown stays the second.
    EXPECT_EQ(Indicator().text(), "2/2");
    EXPECT_EQ(ShownSlots(), (std::vector<std::string>{"9", "10"}));
}

TEST_F(PresetEditingTest, ANameWithQuotesBackslashesAndUmlautsReachesTheCameraIntact) {
    UseCamera({{"presets", NumberedPresets(2)}});
    panel_->SetActive(true);
    // The quotes and the backslash must be escaped in the JSON request, and ü, ö and ß take two
    // bytes each in UTF-8. The checks follow the name through camera, request, panel list and
    // tooltip.
    const std::string name = R"(Tor "Süd" \ Größe)";
    AnswerNames(name);
    panel_->RenameSlot(1);
    EXPECT_EQ(CameraPresets()[1].second, name);
    EXPECT_EQ(Sent("ptz.renamePreset").back()["name"], name);
    EXPECT_EQ(panel_->PresetName(1), name);
    EXPECT_EQ(Tooltip(1), "2: " + name);
}

TEST_F(PresetEditingTest, DeletingAPresetATourVisitsIsRefusedAndTheListStays) {
    panel_->SetActive(true);  // the default camera: its first tour visits presets 1 to 6
    const int count = panel_->Presets().count;
    const std::vector<std::string> shown = ShownSlots();
    panel_->DeleteSlot(0);
    // The request does go out: it is the camera that refuses, not the panel.
    EXPECT_EQ(Camera().CountRequests("ptz.deletePreset"), 1u);
    EXPECT_EQ(panel_->Message(), notices::kPresetDeleteRefused.english);
    EXPECT_EQ(panel_->Presets().count, count);
    EXPECT_EQ(ShownSlots(), shown);
    EXPECT_EQ(CameraPresets().front().first, 1);
    EXPECT_FALSE(panel_->PresetsFixed()) << "a refusal is no missing request";

    // Written over the top of the canvas, in the canvas's yellow on black.
    const QImage overlay = PanelOverlay();
    EXPECT_FALSE(MatchingBounds(overlay.copy(0, 0, kCanvas.right, 16), IsCanvasMessage).isEmpty());
    EXPECT_EQ(Pixel(overlay, 0, 0), qRgb(0, 0, 0));

    // Through the host's texts; a preset no tour visits goes.
    view_.texts["note_PresetDeleteRefused"] = "Nicht gelöscht";
    panel_->DeleteSlot(0);
    EXPECT_EQ(panel_->Message(), "Nicht gelöscht");
    panel_->DeleteSlot(7);  // preset 8
    EXPECT_EQ(panel_->Presets().count, count - 1);
}

TEST_F(PresetEditingTest, ACameraWithoutPresetChangesIsToldOfOnceAndTheRestWorks) {
    UseCamera(
        {{"faults", {{"ptz.setPreset", {{"error", {{"code", 268959743}, {"message", "Unknown method"}}}}}}}});
    panel_->SetActive(true);
    const int count = panel_->Presets().count;
    // Slot 0 holds a preset, so this save asks for no name and goes straight to the camera.
    panel_->SaveSlot(0);
    EXPECT_EQ(panel_->Message(), notices::kPresetsFixed.english);
    EXPECT_TRUE(panel_->PresetsFixed());
    EXPECT_EQ(panel_->Presets().count, count);

    // From then on the menu offers no change and nothing more goes out.
    for (const auto& [text, enabled] : Entries(*panel_->MakeSlotMenu(0)))
        EXPECT_FALSE(enabled) << text;
    AnswerNames("Dock");
    // Called directly, past the disabled menu, so the methods themselves must hold back the
    // request.
    panel_->SaveSlot(0);
    panel_->SaveSlot(7);
    panel_->RenameSlot(1);
    panel_->DeleteSlot(2);
    EXPECT_EQ(Camera().CountRequests("ptz.setPreset"), 1u);
    EXPECT_EQ(Camera().CountRequests("ptz.renamePreset"), 0u);
    EXPECT_EQ(Camera().CountRequests("ptz.deletePreset"), 0u);
    // The refusal comes before the question for a name.
    EXPECT_TRUE(offered_.empty());

    panel_->SlotButton(2)->click();
    EXPECT_EQ(Commands(), (std::vector<std::pair<std::string, int>>{{"GotoPreset", 3}}));
}

TEST_F(PresetEditingTest, TooltipsNameThePresetOrFallBack) {
    // The numbers differ from the slots' places, so a tooltip built from the place would be
    // noticed. The names cover a plain one, an empty one and one that looks like markup.
    const json presets = json::parse(R"([{"Index":3,"Name":"Dock"},{"Index":5,"Name":""},
                                         {"Index":8,"Name":"<b>Gate</b>"}])");
    // Wraps a value as a complete reply for the fault to give in place of the camera's own, for
    // example {"reply":{"result":true,"params":{"presets":[...]}}}.
    const auto reply = [](const char* member, const json& value) {
        return json{{"reply", {{"result", true}, {"params", {{member, value}}}}}};
    };
    // The configuration adds no preset of its own.
    UseCamera({{"faults",
                {{"ptz.getPresets", reply("presets", presets)},
                 {"configManager.getConfig", reply("table", json::array())}}}});
    view_.texts["tip_PresetSlot"] = "Zum Preset";
    panel_->SetActive(true);
    ASSERT_EQ(panel_->Presets().count, 3);
    EXPECT_EQ(Tooltip(0), "3: Dock");
    EXPECT_EQ(Tooltip(1), "Zum Preset");
    // Qt shows a tooltip that looks like markup as rich text, so < and > are escaped; the
    // paragraph's style keeps the text from being wrapped.
    EXPECT_EQ(Tooltip(2), "<p style='white-space:pre'>8: &lt;b&gt;Gate&lt;/b&gt;</p>")
        << "a name is no markup";
    EXPECT_EQ(Tooltip(3), "Zum Preset");
}

TEST_F(PresetEditingTest, NamesAreDrawnOnTheCanvasWhereTheyFit) {
    // Wide views give roomy boxes, a long zoom one smaller than the font.
    UseCamera({{"presets",
                {{{"Index", 1}, {"Name", "Gate"}, {"Position", {60, 10, 1}}},
                 {{"Index", 2}, {"Name", "A rather long name for its box"}, {"Position", {180, 10, 3}}},
                 {{"Index", 3}, {"Name", "Tiny"}, {"Position", {300, 10, 30}}}}}});
    panel_->SetActive(true);
    const auto box = [&](int entry) { return panel_->Presets().entries[entry].box; };
    const std::vector<PresetLabel>& labels = panel_->Labels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].entry, 0);
    EXPECT_EQ(labels[0].place.top, box(0).top + 1) << "inside the roomy box";
    EXPECT_EQ(labels[1].entry, 1);
    EXPECT_EQ(labels[1].place.top, box(1).bottom + 1) << "below the box it is too long for";
    // Makes sure the third box really is too low for a label, or its missing label would prove
    // nothing.
    ASSERT_LT(box(2).bottom - box(2).top, kPresetLabelHeight);

    const QImage overlay = PanelOverlay();
    for (const PresetLabel& label : labels) {
        SCOPED_TRACE(label.entry);
        const Rect& p = label.place;
        // Cut out with 2 pixels more on each side, so that text running over its place would be
        // found, then moved back to canvas coordinates: with left at 100 the cut starts at 98, and
        // a dark pixel in its column 2 stands at 100 again.
        const QRect drawn =
            MatchingBounds(overlay.copy(p.left - 2, p.top - 2, p.right - p.left + 4, p.bottom - p.top + 4),
                           IsDark)
                .translated(p.left - 2, p.top - 2);
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_TRUE(QRect(p.left, p.top, p.right - p.left, p.bottom - p.top).contains(drawn))
            << "within its place";
    }
    // Nothing dark about the tiny box.
    const Rect tiny = box(2);
    // The cut reaches 20 pixels past the box left and right, and from 10 above it over 30 rows, to
    // catch a label drawn near it as well.
    EXPECT_TRUE(
        MatchingBounds(overlay.copy(tiny.left - 20, tiny.top - 10, 40 + tiny.right - tiny.left, 30), IsDark)
            .isEmpty());
}

TEST_F(PresetEditingTest, TheNameDialogRefusesABadNameWithItsReasonBeforeAnythingIsSent) {
    UseCamera({{"presets", NumberedPresets(2)}});
    view_.texts["dlg_NameEmpty"] = "Bitte einen Namen";
    panel_->SetActive(true);
    struct Step {
        QString typed;
        QString reason;  // empty: accepted
    };
    // The limit goes by bytes in UTF-8: 64 letters x and 32 letters ü at two bytes each both come
    // to 64 and are refused, while Süd has 4.
    const std::vector<Step> steps = {
        {"", "Bitte einen Namen"},
        {QString(64, 'x'), dialogs::kNameTooLong.english},
        {QString(32, QChar(0xFC)), dialogs::kNameTooLong.english},  // 32 characters, 64 bytes
        {QString::fromUtf8("Süd"), ""},
    };
    std::vector<QString> reasons;
    bool stayedOpen = true;
    // The dialog runs modally inside SaveSlot; each step types into it once it shows and presses OK.
    std::function<void(size_t)> drive = [&](size_t step) {
        auto* dialog = qobject_cast<CPresetNameDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            QTimer::singleShot(10, [&, step] { drive(step); });
            return;
        }
        dialog->NameEdit()->selectAll();
        QTest::keyClick(dialog->NameEdit(), Qt::Key_Delete);
        TypeInto(dialog->NameEdit(), steps[step].typed);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        // An accepted name closes the dialog and lets SaveSlot return, so no further step is set.
        if (steps[step].reason.isEmpty())
            return;
        reasons.push_back(dialog->Reason());
        stayedOpen = stayedOpen && dialog->isVisible() && Camera().CountRequests("ptz.setPreset") == 0;
        // Runs from the dialog's own event loop once this step has returned. step is copied
        // because the parameter is gone by then, while drive itself lives until the test ends.
        QTimer::singleShot(0, [&, step] { drive(step + 1); });
    };
    // Must be set before SaveSlot, which does not return until the dialog closes.
    QTimer::singleShot(0, [&] { drive(0); });
    // Slot 4 is empty, so a name is asked for, here by the real dialog because no asker was set.
    panel_->SaveSlot(4);

    EXPECT_EQ(reasons, (std::vector<QString>{steps[0].reason, steps[1].reason, steps[2].reason}));
    EXPECT_TRUE(stayedOpen);
    // One request in all, with 2 + 1 = 3 as the number: the three refused names sent nothing.
    EXPECT_EQ(Sent("ptz.setPreset"), std::vector<json>{json::parse(R"({"index":3,"name":"Süd"})")});
    EXPECT_EQ(Tooltip(2), "3: Süd");
}

TEST_F(PresetEditingTest, ARightClickOrTheMenuKeyOpensTheSlotsMenu) {
    UseCamera({{"presets", NumberedPresets(3)}});
    view_.resize(200, 200);
    panel_->setGeometry(10, 10, 58, 115);
    panel_->SetActive(true);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));

    // The popup that opens: its entries, then it is closed.
    const auto opened = [&](const std::function<void()>& open) {
        std::vector<std::pair<std::string, bool>> entries;
        // Set before the menu opens, since opening it may not return until it closes. The entries
        // are read while the menu is up, as it is closed right after.
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                entries = Entries(*menu);
                menu->close();
            }
        });
        open();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
        return entries;
    };
    // The clicks go to the window and not to a button, so Qt itself finds the widget under the
    // point; a hidden button is passed over.
    const auto at = [&](QWidget& widget, QPoint point) { return widget.mapTo(&view_, point); };
    using Entries_ = std::vector<std::pair<std::string, bool>>;
    const Entries_ listed{{"Save the camera's position here", true}, {"Rename…", true}, {"Delete", true}};
    const Entries_ empty{{"Save the camera's position here", true}, {"Rename…", false}, {"Delete", false}};

    EXPECT_EQ(opened([&] {
                  QTest::mouseClick(view_.windowHandle(), Qt::RightButton, {},
                                    at(*panel_->SlotButton(1), QPoint(11, 11)));
              }),
              listed);
    EXPECT_EQ(opened([&] {
                  QTest::mouseClick(view_.windowHandle(), Qt::RightButton, {},
                                    at(*panel_->SlotButton(5), QPoint(11, 11)));
              }),
              empty)
        << "over the hidden button of an empty slot";
    // The Menu key reaches the focused widget as the platform turns it into a context-menu request.
    panel_->SlotButton(2)->setFocus();
    EXPECT_EQ(opened([&] {
                  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(11, 11));
                  QApplication::sendEvent(QApplication::focusWidget(), &key);
              }),
              listed);
    // A click that got through to a filled slot's button would have sent a GotoPreset command.
    EXPECT_TRUE(Commands().empty()) << "no click went to a slot";
}
