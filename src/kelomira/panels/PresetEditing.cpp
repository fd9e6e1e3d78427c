// The preset panel's changes to the camera's presets: the slot menu, the name asked for, the request, and
// the list reloaded after it.
#include "panels/PresetDlg.h"

#include "panels/PresetList.h"
#include "panels/PresetName.h"
#include "panels/PresetNameDlg.h"
#include "panels/PresetPaging.h"
#include "text/KeyedTexts.h"
#include "toolkit/CSkinButton.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <climits>

namespace kelomira {

std::unique_ptr<QMenu> CPresetDlg::MakeSlotMenu(int slot) {
    const auto text = [this](const KeyedText& key) {
        return QString::fromUtf8(KeyedTextThrough(parentWidget(), key).c_str());
    };
    // Without a parent: the menu is a popup of its own and goes when the caller drops it.
    auto menu = std::make_unique<QMenu>();
    QAction* save = menu->addAction(text(menus::kSavePreset), this, [this, slot] { SaveSlot(slot); });
    QAction* rename = menu->addAction(text(menus::kRenamePreset), this, [this, slot] { RenameSlot(slot); });
    QAction* remove = menu->addAction(text(menus::kDeletePreset), this, [this, slot] { DeleteSlot(slot); });
    const bool listed = SlotEntry(slot) >= 0;
    save->setEnabled(!presetsFixed_);
    rename->setEnabled(!presetsFixed_ && listed);
    remove->setEnabled(!presetsFixed_ && listed);
    return menu;
}

void CPresetDlg::OpenSlotMenu(int slot, const QPoint& globalPos) {
    const std::unique_ptr<QMenu> menu = MakeSlotMenu(slot);
    menu->exec(globalPos);
}

// Reaches the panel where no shown slot is: over an empty slot, between the buttons, or by the Menu key
// elsewhere in the panel. It offers a new preset.
void CPresetDlg::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    OpenSlotMenu(-1, event->globalPos());
}

int CPresetDlg::NextPresetNumber() const {
    int highest = 0;
    for (int i = 0; i < PresetCount(); ++i)
        highest = std::max(highest, presets_->entries[i].number);
    return highest < INT_MAX ? highest + 1 : 0;
}

std::optional<std::string> CPresetDlg::AskName(const std::string& name) {
    QPointer<CPresetDlg> self(this);
    std::optional<std::string> asked = askName_ ? askName_(name) : AskPresetName(this, parentWidget(), name);
    if (self == nullptr || !asked || CheckPresetName(*asked) != PresetNameProblem::None)
        return std::nullopt;
    return asked;
}

void CPresetDlg::SaveSlot(int slot) {
    if (presetsFixed_)
        return;
    const int entry = SlotEntry(slot);
    int number = 0;
    std::string name;
    if (entry >= 0) {
        // Saved over, a preset keeps its name; one the camera cannot take again is asked for.
        number = presets_->entries[entry].number;
        name = PresetName(entry);
    } else {
        number = NextPresetNumber();
        if (number == 0) {
            message_.Show(KeyedTextThrough(parentWidget(), notices::kNoFreePresetNumber));
            return;
        }
    }
    if (entry < 0 || CheckPresetName(name) != PresetNameProblem::None) {
        const std::optional<std::string> asked = AskName(name);
        if (!asked)
            return;
        name = *asked;
    }
    TakeChange(SavePresetOnCamera(GetLoginHandle(), number, name), notices::kPresetSaveRefused, number);
}

void CPresetDlg::RenameSlot(int slot) {
    const int entry = SlotEntry(slot);
    if (presetsFixed_ || entry < 0)
        return;
    const int number = presets_->entries[entry].number;
    const std::optional<std::string> name = AskName(PresetName(entry));
    if (!name)
        return;
    TakeChange(RenamePresetOnCamera(GetLoginHandle(), number, *name), notices::kPresetRenameRefused, number);
}

void CPresetDlg::DeleteSlot(int slot) {
    const int entry = SlotEntry(slot);
    if (presetsFixed_ || entry < 0)
        return;
    TakeChange(DeletePresetOnCamera(GetLoginHandle(), presets_->entries[entry].number),
               notices::kPresetDeleteRefused, 0);
}

void CPresetDlg::TakeChange(PresetChange change, const KeyedText& refused, int shownNumber) {
    switch (change) {
        case PresetChange::Done:
            ReloadPresets(shownNumber);
            return;
        case PresetChange::Unsupported:
            // Told once: the menu offers no change from now on.
            presetsFixed_ = true;
            message_.Show(KeyedTextThrough(parentWidget(), notices::kPresetsFixed));
            return;
        case PresetChange::Refused:
            // The list stays as it was shown.
            message_.Show(KeyedTextThrough(parentWidget(), refused));
            return;
    }
}

void CPresetDlg::ReloadPresets(int shownNumber) {
    const auto find = [this](int number) {
        for (int i = 0; i < PresetCount(); ++i)
            if (number != 0 && presets_->entries[i].number == number)
                return i;
        return -1;
    };
    const int selectedNumber = selectedPreset_ >= 0 && selectedPreset_ < PresetCount()
                                   ? presets_->entries[selectedPreset_].number
                                   : 0;
    ReadPageIndicator();
    const int page = currentPage_;
    LoadPresetList(*presets_, GetLoginHandle(), canvasRect_);
    PlaceLabels();
    selectedPreset_ = find(selectedNumber);
    const int pages = PresetPageCount(PresetCount());
    const int shown = find(shownNumber);
    ShowPage(pages, shown >= 0 ? shown / kPresetsPerPage + 1 : std::clamp(page, 1, pages));
    update();
}

}  // namespace kelomira
