#pragma once

#include "position/MoveCommandSender.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <set>

class QKeyEvent;
class QWheelEvent;

namespace kelomira {

// The operator's direct control of the camera from the keyboard and the wheel: arrow keys turn it while
// held (continuous moves, sent again before the camera's own time-out ends them, so that a lost release
// never leaves it turning) and stop it on release, Shift faster; + and - (main and keypad) and each wheel
// notch zoom one step; Escape stops any move. Commands go out off the user-interface thread. A camera that
// does not know the requests is told of once, through unavailable.
class CDirectControl : public QObject {
public:
    static constexpr double kPanSpeed = 30;   // degrees a second
    static constexpr double kTiltSpeed = 20;  // degrees a second
    static constexpr double kFastFactor = 3;  // with Shift
    static constexpr int kMoveTimeoutMs = 1000;
    static constexpr int kResendMs = 400;
    // A zoom step: a quarter of the zoom now, turned in this time (the camera stops at its limits).
    static constexpr int kZoomStepMs = 250;

    // zoomNow answers the camera's zoom as last read; unavailable is called once, on this thread.
    CDirectControl(std::function<double()> zoomNow, std::function<void()> unavailable);

    void SetLoginHandle(int loginHandle) { loginHandle_ = loginHandle; }

    // Whether the key or the wheel was one of direct control's, taken.
    bool OnKeyPress(const QKeyEvent& key);
    bool OnKeyRelease(const QKeyEvent& key);
    bool OnWheel(const QWheelEvent& wheel);
    // Stops a move the keys hold, as when the canvas loses the keyboard.
    void Release();

private:
    void SendMove();
    void SendStop();
    void ZoomSteps(int steps);
    void OnOutcome(bool sent, bool unknownMethod);

    std::function<double()> zoomNow_;
    std::function<void()> unavailable_;
    int loginHandle_ = 0;
    std::set<int> held_;  // arrow keys down
    bool fast_ = false;
    bool told_ = false;
    QTimer resend_;
    CMoveCommandSender sender_;  // last: its thread goes first
};

}  // namespace kelomira
