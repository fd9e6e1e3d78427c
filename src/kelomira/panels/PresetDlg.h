#pragma once

#include "canvas/CanvasCallbacks.h"
#include "device/DeviceRecords.h"
#include "panels/PanelMessage.h"
#include "panels/PresetChanges.h"
#include "panels/PresetLabels.h"
#include "toolkit/CSkinDialog.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QMenu;

namespace kelomira {

class CPainter;
class CSkinButton;
struct KeyedText;

// The side panel of preset mode: the camera's presets on pages of eight numbered buttons, the one clicked
// sent to the camera ("GotoPreset"), and every preset drawn as a box on the panorama, the selected one in its
// own colour, with its name where it fits. A slot's context menu saves the camera's position there, renames
// or deletes its preset.
class CPresetDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CPresetDlg(QWidget* parent = nullptr);
    ~CPresetDlg() override;

    bool OnInitDialog() override;

    // Activating loads the presets afresh, clears the selection and shows page 1.
    void SetActive(bool active);
    bool IsActive() const { return active_; }

    void DrawOverlay(CPainter& painter);
    void OnCanvasResize(int width, int height);

    // Canvas callbacks; context is the panel, and a null context does nothing.
    static void CanvasDraw(CPainter* painter, void* context);
    static void CanvasMouse(CanvasMouseEvent event, unsigned keyFlags, int x, int y, void* context);
    static void CanvasResize(unsigned sizeType, int width, int height, void* context);

    // Sends the camera to the preset of slot (0 to 7) on the current page and selects it.
    void CallPreset(int slot);
    void ShowPage(int pageCount, int page);
    void ShowPreviousPage();
    void ShowNextPage();

    const PointList& Presets() const { return *presets_; }
    int SelectedPreset() const { return selectedPreset_; }
    int CurrentPage() const { return currentPage_; }
    int PageCount() const { return pageCount_; }
    Rect CanvasRect() const { return canvasRect_; }
    CSkinButton* SlotButton(int slot) const;
    // The slot and page buttons' tooltips, through the view's lookup; a slot with a named preset shows
    // "number: name".
    void SetTooltips();

    // The name of list entry, as the camera gave it (UTF-8); empty for none.
    std::string PresetName(int entry) const;
    // Where the names are drawn on the canvas, by list entry.
    const std::vector<PresetLabel>& Labels() const { return labels_; }

    // Asks for a preset's name, given the one it has (empty for a new preset): nothing when cancelled.
    using NameAsker = std::function<std::optional<std::string>(const std::string& name)>;
    // Replaces the name dialog (null: the dialog again).
    void SetNameAsker(NameAsker asker) { askName_ = std::move(asker); }

    // The context menu of slot on the current page: save the camera's position there, rename, delete. A slot
    // past the list's end, or none (outside 0 to 7), stands for a new preset numbered one above the highest.
    std::unique_ptr<QMenu> MakeSlotMenu(int slot);
    void SaveSlot(int slot);
    void RenameSlot(int slot);
    void DeleteSlot(int slot);
    // The message the panel shows over the canvas now; empty while none is shown.
    std::string Message() const { return message_.Text(); }
    // Whether the camera lacks the preset changes, as the ONVIF bridge does; the menu then offers none.
    bool PresetsFixed() const { return presetsFixed_; }

    static constexpr int kPageIndicatorControl = 1017;
    static constexpr int kPreviousControl = 1015;
    static constexpr int kNextControl = 1016;
    static constexpr std::array<int, 8> kSlotControls{1002, 1008, 1009, 1010, 1011, 1012, 1013, 1014};
    static constexpr const char* kFailureKey = "Generate KeloMira Failed!";
    static constexpr const char* kStatusKey = "NONE";

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void LayoutControls();
    void ReadPageIndicator();
    bool HasPanorama() const { return ImageFileExists() && IsImageReady(); }
    int PresetCount() const;
    // The list entry that slot shows on the current page; -1 for a slot past the end or none.
    int SlotEntry(int slot) const;
    int NextPresetNumber() const;
    QString SlotTooltip(int slot) const;
    void SetSlotTooltips();
    void PlaceLabels();
    void OpenSlotMenu(int slot, const QPoint& globalPos);
    std::optional<std::string> AskName(const std::string& name);
    // Reloads after a done change, showing the page of shownNumber when it is listed; otherwise tells why.
    void TakeChange(PresetChange change, const KeyedText& refused, int shownNumber);
    void ReloadPresets(int shownNumber);

    QLabel* pageIndicator_ = nullptr;
    std::array<CSkinButton*, 8> slotButtons_{};
    CSkinButton* previousButton_ = nullptr;
    CSkinButton* nextButton_ = nullptr;
    int currentPage_ = 1;
    int pageCount_ = 1;
    bool active_ = false;
    std::unique_ptr<PointList> presets_;
    int selectedPreset_ = -1;
    Rect canvasRect_{0, 0, 0, 0};
    std::string statusText_ = kStatusKey;
    std::mutex lock_;  // held while the overlay is drawn
    std::vector<PresetLabel> labels_;
    NameAsker askName_;
    CPanelMessage message_;
    bool presetsFixed_ = false;
};

}  // namespace kelomira
