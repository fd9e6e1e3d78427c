// The view's size and place inside the host window: the layout, the size steps, parent tracking, the frame
// and dragging.
#include "canvas/ImageCanvas.h"
#include "generation/CoordinateMapping.h"
#include "panels/PresetDlg.h"
#include "panels/TourDlg.h"
#include "position/PtzPositionDlg.h"
#include "toolkit/CPainter.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/CSkinSlider.h"
#include "view/KeloMiraDlg.h"
#include "view/ViewControls.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>

#include <limits>

namespace kelomira {
namespace {

// Moves a child and, while it is hidden, tells it its new size at once rather than when it is first shown:
// the panels take their canvas size from the canvas's resize callbacks before the view is ever shown.
void PlaceChild(QWidget* child, const Rect& rect) {
    const QSize oldSize = child->size();
    child->setGeometry(ToQRect(rect));
    if (child->isVisible() || !child->testAttribute(Qt::WA_PendingResizeEvent))
        return;
    child->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent resized(child->size(), oldSize);
    QCoreApplication::sendEvent(child, &resized);
}

}  // namespace

Rect CKeloMiraDlg::ViewRect() const {
    return FromQRect(geometry());
}

// A view without a parent window (a test's top-level window) has all the room it wants.
Size2D CKeloMiraDlg::ParentSize() const {
    if (const QWidget* parent = parentWidget())
        return Size2D{parent->width(), parent->height()};
    constexpr int kUnbounded = std::numeric_limits<int>::max() / 4;
    return Size2D{kUnbounded, kUnbounded};
}

void CKeloMiraDlg::MoveView(const Rect& view) {
    setGeometry(ToQRect(view));
}

void CKeloMiraDlg::LayoutChildren() {
    parentSize_ = ParentSize();
    layout_ = LayoutView(ViewRect(), parentSize_);
    MoveView(layout_.view);
    PlaceChildren();
    update();
}

void CKeloMiraDlg::PlaceChildren() {
    PlaceChild(badge_, layout_.badge);
    PlaceChild(canvas_, layout_.canvas);
    CSkinButton* const rowButtons[] = {positionButton_, presetButton_, tourButton_, fullChoice_,
                                       scaledChoice_};
    for (size_t k = 0; k < layout_.rowButtons.size(); ++k)
        PlaceChild(rowButtons[k], layout_.rowButtons[k]);
    PlaceChild(generateButton_, layout_.generateButton);
    PlaceChild(slider_, layout_.slider);
    for (CSkinDialog* panel : {static_cast<CSkinDialog*>(ptzPositionDlg_),
                               static_cast<CSkinDialog*>(presetDlg_), static_cast<CSkinDialog*>(tourDlg_)})
        if (panel != nullptr)
            PlaceChild(panel, layout_.side);
    // Position mode keeps its panel out of sight.
    if (mode_ == ModePosition && ptzPositionDlg_ != nullptr)
        ptzPositionDlg_->setGeometry(0, 0, 0, 0);
}

int CKeloMiraDlg::OnSizeModeRequest(int requested) {
    parentSize_ = ParentSize();
    if (requested == sizeMode_ || IsCollapsedParent(parentSize_))
        return 0;
    if (const auto view = SizeStepRect(static_cast<SizeMode>(sizeMode_), requested, ViewRect(), parentSize_))
        MoveView(*view);
    LayoutChildren();
    sizeMode_ = requested;
    return 0;
}

void CKeloMiraDlg::TrackParent() {
    if (parentWidget() == nullptr)
        return;
    const Size2D parent = ParentSize();
    if (IsCollapsedParent(parent)) {
        // Practically invisible until the host window has room again.
        MoveView(Rect{0, 0, 1, 1});
    } else if (parent.width != parentSize_.width || parent.height != parentSize_.height) {
        const TrackedView tracked = TrackParentResize(ViewRect(), parentSize_, parent);
        if (tracked.fellBack) {
            sizeMode_ = SizeCompact;
            slider_->setValue(0);
        }
        MoveView(tracked.view);
        LayoutChildren();
    }
    parentSize_ = parent;
}

void CKeloMiraDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == trackingTimerId_) {
        TrackParent();
        return;
    }
    CSkinDialog::timerEvent(event);
}

// The yellow frame around the whole view; every repaint of the view draws it again.
void CKeloMiraDlg::paintEvent(QPaintEvent* event) {
    CSkinDialog::paintEvent(event);
    QPainter surface(this);
    CPainter painter;
    painter.AttachDC(&surface);
    painter.DrawFrame(0, 0, width(), height(), 1, kFrameColour);
}

void CKeloMiraDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        CSkinDialog::mousePressEvent(event);
        return;
    }
    // Qt keeps the pointer with the view until the release.
    dragging_ = true;
    dragStartX_ = dragX_ = event->position().toPoint().x();
    dragStartY_ = dragY_ = event->position().toPoint().y();
}

void CKeloMiraDlg::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    dragX_ = event->position().toPoint().x();
    dragY_ = event->position().toPoint().y();
    const Rect view = ViewRect();
    Rect moved = view;
    const QWidget* parent = parentWidget();
    const Rect bounds = parent != nullptr ? Rect{0, 0, parent->width(), parent->height()} : view;
    MoveRectWithin(dragStartX_, dragStartY_, dragX_, dragY_, bounds, view, moved);
    MoveView(moved);
    LayoutChildren();
}

void CKeloMiraDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    CSkinDialog::mouseReleaseEvent(event);
}

}  // namespace kelomira
