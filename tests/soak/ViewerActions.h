#pragma once

#include "CameraRequests.h"
#include "XServer.h"

#include <QRect>
#include <QString>

#include <functional>

namespace soak {

// The user's actions on the viewer's window, through the X server's pointer and keyboard. Each action waits
// until the camera of the tab received what the action sends, or until the screen shows its effect, and
// says what did not happen when it fails.
class CViewerActions {
public:
    explicit CViewerActions(CXServer& x) : x_(x) {}

    // Waits for the viewer's window with both tabs logged in and a panel on the screen, and keeps the
    // window's first size as its size at rest.
    bool WaitForWindow(int tabs, int timeoutMs);
    bool SelectTab(int index);
    bool ClickCanvas(CCameraRequests& camera, int cycle);
    bool DragBox(CCameraRequests& camera, int cycle);
    // Preset mode: a preset of the first page, the next page and a preset there, back to the first page.
    bool CallPresets(CCameraRequests& camera, int cycle);
    // Tour mode: the first tour started and stopped.
    bool StartAndStopTour(CCameraRequests& camera);
    // A generation to its end: the new panorama downloaded and shown.
    bool Generate(CCameraRequests& camera);
    // A larger window, the slider's three stops, then the window's size at rest.
    bool StepSizes();
    // Narrower than the panel (it collapses), then the size at rest (it comes back).
    bool ShrinkAndRestoreWindow();
    // Log out and log in again from the Camera menu.
    bool LogOutAndIn(CCameraRequests& camera);
    // Back to position mode, the pointer out of the way.
    bool Rest();

    const QString& Failure() const { return failure_; }
    QImage Screen() { return x_.Screen(); }

private:
    bool Fail(const QString& what);
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs = 100);
    // Does action and waits until count() goes up.
    bool ActAndConfirm(const std::function<void()>& action, const std::function<int()>& count,
                       const QString& what, int timeoutMs = 8000);
    // The panel's frame on the screen once it has width (and a view box when asked); empty after timeoutMs.
    QRect WaitForPanel(int timeoutMs, const std::function<bool(const QRect&)>& wanted = {},
                       bool withViewBox = false);
    QRect CurrentFrame();
    QList<QPoint> TabDots();
    bool ResizeWindow(QSize size);
    void ClickPanelPart(const QRect& part);
    void ParkPointer();

    CXServer& x_;
    QString window_;  // the X window id
    QRect rest_;      // the window's first place and size
    QString failure_;
};

}  // namespace soak
