#include "position/PtzPositionDlg.h"

#include "canvas/CanvasMessage.h"
#include "device/DeviceRequest.h"
#include "generation/CoordinateMapping.h"
#include "position/ViewBoxRead.h"
#include "text/TextSource.h"
#include "toolkit/CPainter.h"

#include <QEvent>

#include <functional>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kelomira {
namespace {

const DeviceRequest kMoveRequest{
    R"({"object":%u, "method": "ptz.moveAbsolutely","params" : {"position":[%f,%f,%f], "speed":null}})",
    DeviceService::Ptz, 1024};

constexpr ColorRef kViewBoxOutline = Rgb(154, 205, 53);
constexpr ColorRef kViewBoxFill = Rgb(169, 255, 0);

// Dashes of the outline while the camera moves.
constexpr int kDash = 4;
constexpr int kDashGap = 3;

// A drag counts as a box only when it is wider than this and higher than the next.
constexpr int kMinBoxWidth = 3;
constexpr int kMinBoxHeight = 2;

bool IsEmpty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

std::unique_ptr<PointList> OnePointList() {
    auto list = std::make_unique<PointList>();
    list->count = 1;
    return list;
}

// The outline's top and bottom, then its sides, as dashes of a 1-pixel pen inside the box.
void DrawDashedFrame(CPainter& painter, const Rect& box, ColorRef colour) {
    for (int x = box.left; x < box.right; x += kDash + kDashGap) {
        const int end = std::min(x + kDash, box.right);
        painter.DrawLine(x, box.top, end, box.top, 1, colour);
        painter.DrawLine(x, box.bottom - 1, end, box.bottom - 1, 1, colour);
    }
    for (int y = box.top; y < box.bottom; y += kDash + kDashGap) {
        const int end = std::min(y + kDash, box.bottom);
        painter.DrawLine(box.left, y, box.left, end, 1, colour);
        painter.DrawLine(box.right - 1, y, box.right - 1, end, 1, colour);
    }
}

}  // namespace

CPtzPositionDlg::CPtzPositionDlg(QWidget* parent)
    : CSkinDialog(parent),
      status_(std::make_unique<PtzStatus>()),
      follower_(this, [this](int loginHandle, const Rect& canvasRect) -> CCameraFollower::Reading {
          auto reading = std::make_shared<PtzStatus>();
          if (!ReadViewBox(loginHandle, canvasRect, *reading, viewBoxCache_))
              return {};
          const CViewBoxCache::Position position{reading->position[0], reading->position[1],
                                                 reading->position[2]};
          const bool moved = IsMoving(*reading) || position != followed_;
          followed_ = position;
          return {[this, reading] { TakeReading(*reading); }, moved};
      }) {
    if (parent != nullptr)
        parent->installEventFilter(this);
}

CPtzPositionDlg::~CPtzPositionDlg() = default;

void CPtzPositionDlg::SetActive(bool active) {
    active_ = active;
    if (active)
        RefreshPosition();
    UpdateFollowing();
}

void CPtzPositionDlg::RefreshPosition() {
    // Fresh, and kept for the follower: activation follows a new panorama, a new camera or another mode.
    viewBoxCache_.Invalidate();
    ReadViewBox(GetLoginHandle(), canvasRect_, *status_, viewBoxCache_);
}

bool CPtzPositionDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        UpdateFollowing();
    return CSkinDialog::eventFilter(watched, event);
}

void CPtzPositionDlg::UpdateFollowing() {
    const QWidget* view = parentWidget();
    follower_.FollowIf(active_ && view != nullptr && view->isVisible(), GetLoginHandle(), canvasRect_);
}

void CPtzPositionDlg::TakeReading(const PtzStatus& reading) {
    // The user's own box wins while the button is down; the next reading comes soon after.
    if (!active_ || pressed_ || selecting_)
        return;
    std::lock_guard lock(lock_);
    *status_ = reading;
}

void CPtzPositionDlg::MoveToSelection() {
    std::unique_ptr<PointList> list = OnePointList();
    list->entries[0].box = status_->viewBox;
    // A position the camera did not answer stays NaN: without one the camera is left where it is rather
    // than sent to (0, 0, 0).
    std::fill(std::begin(list->entries[0].position), std::end(list->entries[0].position),
              std::numeric_limits<double>::quiet_NaN());
    GetPtzCoordinate(*list, GetLoginHandle(), canvasRect_);
    const double* position = list->entries[0].position;
    if (!std::all_of(position, position + 3, [](double value) { return std::isfinite(value); }))
        return;
    std::copy(position, position + 3, status_->position);
    SendDeviceRequest(GetLoginHandle(), kMoveRequest, nullptr, 0, status_->position[0], status_->position[1],
                      status_->position[2]);
    follower_.Hurry();
}

void CPtzPositionDlg::DrawOverlay(CPainter& painter) {
    if (!active_)
        return;
    std::lock_guard lock(lock_);
    if (!HasPanorama()) {
        DrawFailureText(painter);
        return;
    }
    const Rect& box = status_->viewBox;
    if (IsMoving(*status_))
        DrawDashedFrame(painter, box, kViewBoxOutline);
    else
        painter.DrawFrame(box.left, box.top, box.right, box.bottom, 1, kViewBoxOutline);
    painter.FillArea(box, kViewBoxFill, false);
}

void CPtzPositionDlg::DrawFailureText(CPainter& painter) {
    DrawCanvasMessage(painter, canvasRect_, LookupTextThrough(parentWidget(), kFailureKey));
}

void CPtzPositionDlg::OnCanvasMouse(CanvasMouseEvent event, int x, int y) {
    if (!HasPanorama() || !active_)
        return;
    Rect& box = status_->viewBox;
    switch (event) {
        case MousePress:
            pressed_ = true;
            pressX_ = x;
            pressY_ = y;
            savedRect_ = box;
            // A drag whose release never arrived (panorama gone, panel deactivated) must not make this
            // press move the camera to the old box.
            selecting_ = false;
            return;
        case MouseDrag:
            dragX_ = std::clamp(x, canvasRect_.left, std::max(canvasRect_.left, canvasRect_.right));
            dragY_ = std::clamp(y, canvasRect_.top, std::max(canvasRect_.top, canvasRect_.bottom));
            selecting_ = true;
            // Corners as they are: a box dragged up or to the left is reversed.
            box = Rect{pressX_, pressY_, dragX_, dragY_};
            return;
        case MouseRelease:
            pressed_ = false;
            break;
    }
    dragX_ = x;
    dragY_ = y;
    if (selecting_ && std::abs(box.right - box.left) > kMinBoxWidth &&
        std::abs(box.bottom - box.top) > kMinBoxHeight) {
        selecting_ = false;
        MoveToSelection();
        return;
    }
    // Too small for a box: a click with the box as it was at the press.
    if (selecting_)
        box = savedRect_;
    box = CentredOn(x, y);
    selecting_ = false;
    MoveToSelection();
}

// The view box re-centred on (x, y), pushed back inside the canvas; a box larger than the canvas keeps its
// left and top edges on the canvas.
Rect CPtzPositionDlg::CentredOn(int x, int y) const {
    const Rect& box = status_->viewBox;
    const Rect& canvas = canvasRect_;
    const int halfWidth = (box.right - box.left) / 2;
    const int halfHeight = (box.bottom - box.top) / 2;
    Rect r{x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
    if (r.right > canvas.right) {
        r.right = canvas.right;
        r.left = canvas.right - 2 * halfWidth;
    }
    if (r.left < canvas.left) {
        const int shift = canvas.left - r.left;
        r.left += shift;
        r.right += shift;
    }
    if (r.bottom > canvas.bottom) {
        const int shift = r.bottom - canvas.bottom;
        r.top -= shift;
        r.bottom -= shift;
    }
    if (r.top < canvas.top) {
        const int shift = canvas.top - r.top;
        r.top += shift;
        r.bottom += shift;
    }
    return r;
}

void CPtzPositionDlg::OnCanvasResize(int width, int height) {
    const Rect resized{0, 0, width, height};
    if (IsEmpty(canvasRect_))
        canvasRect_ = resized;
    status_->viewBox = RescaleRect(resized, status_->viewBox, canvasRect_);
    canvasRect_ = resized;
    if (follower_.IsFollowing())
        follower_.Follow(GetLoginHandle(), canvasRect_);
}

void CPtzPositionDlg::CanvasDraw(CPainter* painter, void* context) {
    if (context != nullptr && painter != nullptr)
        static_cast<CPtzPositionDlg*>(context)->DrawOverlay(*painter);
}

void CPtzPositionDlg::CanvasMouse(CanvasMouseEvent event, unsigned, int x, int y, void* context) {
    if (context != nullptr)
        static_cast<CPtzPositionDlg*>(context)->OnCanvasMouse(event, x, y);
}

void CPtzPositionDlg::CanvasResize(unsigned, int width, int height, void* context) {
    if (context != nullptr)
        static_cast<CPtzPositionDlg*>(context)->OnCanvasResize(width, height);
}

}  // namespace kelomira
