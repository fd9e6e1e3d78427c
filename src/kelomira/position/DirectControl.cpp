/*
 * Turns arrow keys, plus and minus, Escape and wheel notches into speed and stop commands, which
 * sender_ carries to the camera from its own thread. The set held_ drives the turning: presses and
 * releases edit it, SendMove works out the direction from it, and the resend timer runs until it
 * is empty. Zoom steps bypass the set and end by their own time-out. Outcomes come back to
 * OnOutcome on this object's thread.
 */
#include "position/DirectControl.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <string>

namespace kelomira {
namespace {

bool IsArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

std::string SpeedParams(double pan, double tilt, double zoom, int timeoutMs) {
    char text[160];
    std::snprintf(text, sizeof text, R"({"speed":[%.3f,%.3f,%.3f],"timeoutMs":%d})", pan, tilt, zoom,
                  timeoutMs);
    return text;
}

}  // namespace

CDirectControl::CDirectControl(std::function<double()> zoomNow, std::function<void()> unavailable)
    : zoomNow_(std::move(zoomNow)),
      unavailable_(std::move(unavailable)),
      sender_(this, [this](bool sent, bool unknownMethod) { OnOutcome(sent, unknownMethod); }) {
    // Resends at 400 and 800 ms both fall within the 1000 ms time-out, so one lost command does
    // not interrupt the turn.
    resend_.setInterval(kResendMs);
    connect(&resend_, &QTimer::timeout, this, [this] { SendMove(); });
}

bool CDirectControl::OnKeyPress(const QKeyEvent& key) {
    const int code = key.key();
    if (IsArrow(code)) {
        // The keyboard's own repeats change nothing: the resend timer keeps the move alive.
        if (key.isAutoRepeat() && held_.count(code) != 0)
            return true;
        held_.insert(code);
        fast_ = key.modifiers().testFlag(Qt::ShiftModifier);
        SendMove();
        resend_.start();
        return true;
    }
    if (code == Qt::Key_Plus || code == Qt::Key_Equal || code == Qt::Key_Minus) {
        ZoomSteps(code == Qt::Key_Minus ? -1 : 1);
        return true;
    }
    if (code == Qt::Key_Escape) {
        // One stop: the held keys' release sends it, or it goes on its own for any other move.
        if (held_.empty())
            SendStop();
        else
            Release();
        return true;
    }
    return false;
}

bool CDirectControl::OnKeyRelease(const QKeyEvent& key) {
    const int code = key.key();
    if (!IsArrow(code))
        return false;
    // A held key can produce repeated releases too; acting on them would stop the camera while the
    // key is still down.
    if (key.isAutoRepeat())
        return true;
    held_.erase(code);
    if (held_.empty()) {
        resend_.stop();
        SendStop();
    } else {
        // The remaining keys give a new direction at once: letting go of Up while Right stays down
        // leaves a pure pan.
        SendMove();
    }
    return true;
}

bool CDirectControl::OnWheel(const QWheelEvent& wheel) {
    const int notches = wheel.angleDelta().y() / 120;
    if (notches != 0)
        ZoomSteps(notches);
    return true;
}

void CDirectControl::Release() {
    if (held_.empty())
        return;
    held_.clear();
    resend_.stop();
    SendStop();
}

void CDirectControl::SendMove() {
    if (held_.empty())
        return;
    const double factor = fast_ ? kFastFactor : 1.0;
    // Opposite keys cancel to 0. Right alone with Shift gives 1 * 30 * 3 = 90 degrees a second.
    const double pan = ((held_.count(Qt::Key_Right) != 0) - (held_.count(Qt::Key_Left) != 0)) * kPanSpeed;
    // Up looks higher: towards the lower tilt, the panorama's top.
    const double tilt = ((held_.count(Qt::Key_Down) != 0) - (held_.count(Qt::Key_Up) != 0)) * kTiltSpeed;
    sender_.Send(loginHandle_, "ptz.moveContinuously",
                 SpeedParams(pan * factor, tilt * factor, 0, kMoveTimeoutMs));
}

void CDirectControl::SendStop() {
    sender_.Send(loginHandle_, "ptz.stop", "null");
}

void CDirectControl::ZoomSteps(int steps) {
    // A quarter of the zoom now a step, so that each step changes the view alike at any zoom.
    const double step = std::max(0.25, zoomNow_() / 4);
    // The speed that covers all steps within one time-out: at zoom 8 a step is 2, so one notch
    // gives 2 * 1000 / 250 = 8 a second for 250 ms.
    const double speed = steps * step * 1000.0 / kZoomStepMs;
    sender_.Send(loginHandle_, "ptz.moveContinuously", SpeedParams(0, 0, speed, kZoomStepMs));
}

void CDirectControl::OnOutcome(bool, bool unknownMethod) {
    if (!unknownMethod || told_)
        return;
    // Set before the calls below, so that a later refusal, such as one of the stop Release may
    // send, does not report again.
    told_ = true;
    Release();
    unavailable_();
}

}  // namespace kelomira
