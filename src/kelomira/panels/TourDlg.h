#pragma once

#include "canvas/CanvasCallbacks.h"
#include "device/CameraFollower.h"
#include "device/DeviceRecords.h"
#include "panels/TourRecords.h"
#include "toolkit/CSkinDialog.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

namespace kelomira {

class CPainter;
class CSkinButton;

// The side panel of tour mode: one numbered button per tour (up to eight), Start and Stop for the selected
// tour, and the selected tour drawn on the panorama as its presets' boxes joined by a path. While active
// with its view shown it follows the camera's movement function: the running tour's button is marked, its
// path drawn in the running colour, and of Start and Stop the one that applies to the selected tour is
// marked.
class CTourDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CTourDlg(QWidget* parent = nullptr);
    ~CTourDlg() override;

    bool OnInitDialog() override;

    // Activating loads presets and tours afresh; the selected tour stays the user's last choice.
    void SetActive(bool active);
    bool IsActive() const { return active_; }

    void DrawOverlay(CPainter& painter);
    void OnCanvasResize(int width, int height);

    static void CanvasDraw(CPainter* painter, void* context);
    static void CanvasMouse(CanvasMouseEvent event, unsigned keyFlags, int x, int y, void* context);
    static void CanvasResize(unsigned sizeType, int width, int height, void* context);

    void SelectTour(int index, int control);
    // "StartTour" or "StopTour" for the selected tour; 0 without a request when it has no points.
    int SendTourCommand(bool stop);

    const PtzTourList& Tours() const { return *tours_; }
    const TourPathList& Paths() const { return *paths_; }
    const PointList& Presets() const { return *presets_; }
    int SelectedTour() const { return selectedTour_; }
    int SelectedControl() const { return selectedControl_; }
    Rect CanvasRect() const { return canvasRect_; }
    CSkinButton* SlotButton(int slot) const;
    CSkinButton* StartButton() const { return startButton_; }
    CSkinButton* StopButton() const { return stopButton_; }
    // The id of the tour the camera runs, as last read; -1 for none or before the first reading.
    int RunningTourId() const { return runningTourId_; }
    bool IsFollowing() const { return follower_.IsFollowing(); }

    static constexpr std::array<int, 8> kSlotControls{1003, 1020, 1021, 1022, 1023, 1024, 1025, 1026};
    static constexpr int kStartControl = 1027;
    static constexpr int kStopControl = 1028;
    static constexpr const char* kFailureKey = "Generate KeloMira Failed!";
    static constexpr const char* kEmptyTourKey = "emptyTour";
    static constexpr const char* kStatusKey = "NONE";

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateControls();
    void LayoutControls();
    void LoadTours();
    void ShowTourButtons();
    void OnTourCommandClicked(bool stop);
    void DrawCanvasText(CPainter& painter, const char* key);
    bool HasPanorama() const { return ImageFileExists() && IsImageReady(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void UpdateFollowing();
    void TakeRunningTour(int tourId);
    // The running tour's mark and the Start and Stop buttons, from the last reading.
    void ShowRunningTour();

    std::array<CSkinButton*, 8> slotButtons_{};
    CSkinButton* startButton_ = nullptr;
    CSkinButton* stopButton_ = nullptr;
    std::unique_ptr<PointList> presets_;
    std::unique_ptr<PtzTourList> tours_;
    std::unique_ptr<TourPathList> paths_;
    int selectedTour_ = 0;
    int selectedControl_ = 1003;
    bool active_ = false;
    Rect canvasRect_{0, 0, 0, 0};
    std::mutex lock_;  // held while the overlay is drawn
    std::string statusText_ = kStatusKey;
    int runningTourId_ = -1;
    bool runningKnown_ = false;  // a reading has come
    CCameraFollower follower_;   // last: its thread goes first
};

}  // namespace kelomira
