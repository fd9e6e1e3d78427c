#include "OutageCover.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace kelomira::viewer {
namespace {

// Enough of the sheet's colour to read as "not live", little enough to still see the panorama.
constexpr int kCoverAlpha = 150;

}  // namespace

COutageCover::COutageCover(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setObjectName("outageCover");
    colour_.setAlpha(kCoverAlpha);
    // Left to the parent, a click would reach the page and from there nothing; accepted here it ends.
    setAttribute(Qt::WA_NoMousePropagation);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

void COutageCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colour_);
}

void COutageCover::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void COutageCover::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void COutageCover::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void COutageCover::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void COutageCover::wheelEvent(QWheelEvent* event) {
    event->accept();
}

}  // namespace kelomira::viewer
