#pragma once

#include "canvas/CanvasCallbacks.h"
#include "device/CameraFollower.h"
#include "device/DeviceRecords.h"
#include "position/ViewBoxCache.h"
#include "toolkit/CSkinDialog.h"

#include <memory>
#include <mutex>

namespace kelomira {

class CPainter;

// The behaviour of position mode: draws the camera's current field of view (the view box) on the panorama,
// and moves the camera when the user clicks a spot or drags a box on the canvas. Its window is never shown;
// all its work arrives through the canvas callbacks of layer 0. While active and its view is shown, the
// box follows the camera (CCameraFollower) except while the user presses or drags, and its outline is
// dashed while the camera moves. A camera standing still is read once a second, its box not asked again.
class CPtzPositionDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CPtzPositionDlg(QWidget* parent = nullptr);
    ~CPtzPositionDlg() override;

    // Activating reads the camera's position and its box again, every time, and starts following it.
    void SetActive(bool active);
    // A new panorama may place positions anew: the box is asked for again at the next read.
    void ForgetViewBox() { viewBoxCache_.Invalidate(); }
    // The camera was just sent somewhere from this view: the box follows it closely again.
    void OnCameraSent() { follower_.Hurry(); }
    bool IsFollowing() const { return follower_.IsFollowing(); }
    bool IsActive() const { return active_; }

    // Reads the camera's position and asks the camera where it lies on the panorama.
    void RefreshPosition();
    // Sends the camera to the position of the view box.
    void MoveToSelection();

    void DrawOverlay(CPainter& painter);
    void OnCanvasMouse(CanvasMouseEvent event, int x, int y);
    void OnCanvasResize(int width, int height);

    // Canvas callbacks; context is the panel, and a null context does nothing.
    static void CanvasDraw(CPainter* painter, void* context);
    static void CanvasMouse(CanvasMouseEvent event, unsigned keyFlags, int x, int y, void* context);
    static void CanvasResize(unsigned sizeType, int width, int height, void* context);

    Rect ViewBox() const { return status_->viewBox; }
    Rect CanvasRect() const { return canvasRect_; }
    const PtzStatus& Status() const { return *status_; }

    static constexpr const char* kFailureKey = "Generate KeloMira Failed!";

private:
    bool HasPanorama() const { return ImageFileExists() && IsImageReady(); }
    void DrawFailureText(CPainter& painter);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Follows while active with the view shown, and pauses otherwise.
    void UpdateFollowing();
    void TakeReading(const PtzStatus& reading);
    Rect CentredOn(int x, int y) const;

    bool active_ = false;
    std::mutex lock_;  // held while the overlay is drawn
    std::unique_ptr<PtzStatus> status_;
    Rect canvasRect_{0, 0, 0, 0};
    Rect savedRect_{0, 0, 0, 0};
    bool selecting_ = false;
    bool pressed_ = false;  // between a press and its release
    int pressX_ = 0;
    int pressY_ = 0;
    int dragX_ = 0;
    int dragY_ = 0;
    CViewBoxCache viewBoxCache_;
    CViewBoxCache::Position followed_{};  // the follower's last position; its thread's alone
    CCameraFollower follower_;            // last: its thread goes first
};

}  // namespace kelomira
