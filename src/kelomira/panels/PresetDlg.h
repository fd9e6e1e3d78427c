#pragma once

#include "canvas/CanvasCallbacks.h"
#include "device/DeviceRecords.h"
#include "toolkit/CSkinDialog.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

class QLabel;

namespace kelomira {

class CPainter;
class CSkinButton;

// The side panel of preset mode: the camera's presets on pages of eight numbered buttons, the one clicked
// sent to the camera ("GotoPreset"), and every preset drawn as a box on the panorama, the selected one in its
// own colour.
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
    // The slot and page buttons' tooltips, through the view's lookup.
    void SetTooltips();

    static constexpr int kPageIndicatorControl = 1017;
    static constexpr int kPreviousControl = 1015;
    static constexpr int kNextControl = 1016;
    static constexpr std::array<int, 8> kSlotControls{1002, 1008, 1009, 1010, 1011, 1012, 1013, 1014};
    static constexpr const char* kFailureKey = "Generate KeloMira Failed!";
    static constexpr const char* kStatusKey = "NONE";

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateControls();
    void LayoutControls();
    void ReadPageIndicator();
    bool HasPanorama() const { return ImageFileExists() && IsImageReady(); }
    int PresetCount() const;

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
};

}  // namespace kelomira
