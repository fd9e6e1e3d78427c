/*
 * Keeps a colour and a text, and paints them as one line. SetStatus stores both and asks for a
 * repaint, and paintEvent draws from these two fields alone.
 */
#include "CellStatusLine.h"

#include <QMouseEvent>
#include <QPainter>

namespace kelomira::viewer {
namespace {

constexpr int kDotSize = 9;
constexpr int kPadding = 6;

}  // namespace

CCellStatusLine::CCellStatusLine(QWidget* parent) : QWidget(parent) {
    // A layout ignores the hinted width of 200, so a long text cannot widen the cell; the height
    // stays at the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void CCellStatusLine::SetStatus(const QColor& dot, const QString& text) {
    if (dot == dot_ && text == text_)
        return;
    dot_ = dot;
    text_ = text;
    setToolTip(text_ + "\n" + tr("Double-click to show this camera alone; Escape goes back to the grid."));
    update();
}

QSize CCellStatusLine::sizeHint() const {
    return QSize(200, fontMetrics().height() + 6);
}

void CCellStatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int middle = height() / 2;
    painter.setPen(dot_.darker(130));
    painter.setBrush(dot_);
    painter.drawEllipse(QRectF(kPadding + 0.5, middle - kDotSize / 2.0, kDotSize, kDotSize));
    // One padding each goes before the dot, after it and at the right edge: with 6 and 9 the text
    // starts at x = 21 and has width - 27 pixels.
    const QRect textRoom(2 * kPadding + kDotSize, 0, width() - 3 * kPadding - kDotSize, height());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textRoom, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text_, Qt::ElideRight, textRoom.width()));
}

void CCellStatusLine::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked();
}

}  // namespace kelomira::viewer
