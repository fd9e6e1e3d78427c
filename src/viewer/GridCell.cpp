/*
 * Frames one camera tab with its status line below. The tab's StateChanged leads to UpdateStatus,
 * which composes the line from the tab's current values; Enter and a double click on the line both
 * end in ShowAloneAsked. TakeTab cuts these ties to the tab and leaves tab_ null.
 */
#include "GridCell.h"

#include "CameraTab.h"
#include "CellStatusLine.h"
#include "StateLook.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kelomira::viewer {

CGridCell::CGridCell(CCameraTab* tab, QWidget* parent)
    : QWidget(parent), tab_(tab), status_(new CCellStatusLine(this)) {
    // A click on the stage around the panel makes the cell the current one, for the menus and the keys.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    // The margin keeps the children off the outer 2 pixels, where the fill from paintEvent shows
    // as a frame.
    column->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    column->setSpacing(0);
    column->addWidget(tab_, 1);
    column->addWidget(status_);
    status_->setAutoFillBackground(true);
    // setParent in TakeTab hides a tab, so one coming from another cell has to be shown again.
    tab_->show();
    connect(tab_, &CCameraTab::StateChanged, this, &CGridCell::UpdateStatus);
    connect(status_, &CCellStatusLine::DoubleClicked, this, &CGridCell::ShowAloneAsked);
    SetCurrent(false);
    UpdateStatus();
}

// The tab leaves without a parent, so deleting the cell no longer deletes it and the caller must
// take care of it. Call this once, while tab_ is set.
CCameraTab* CGridCell::TakeTab() {
    disconnect(tab_, nullptr, this, nullptr);
    layout()->removeWidget(tab_);
    tab_->setParent(nullptr);
    CCameraTab* tab = tab_;
    tab_ = nullptr;
    return tab;
}

void CGridCell::SetCurrent(bool current) {
    current_ = current;
    update();
}

void CGridCell::paintEvent(QPaintEvent*) {
    // The current cell, which the menus act on, is framed in the highlight colour.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(current_ ? QPalette::Highlight : QPalette::Mid));
}

void CGridCell::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit ShowAloneAsked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CGridCell::UpdateStatus() {
    if (tab_ == nullptr)
        return;
    const QString title = tab_->Title();
    const QString status = tab_->StatusText();
    // A title that is merely the address is left out.
    QString text = title == tab_->Address().ToText() ? status : title + "  ·  " + status;
    if (!tab_->Message().isEmpty() && tab_->CurrentState() != CCameraTab::State::LoggedIn)
        text += "  ·  " + tab_->Message();
    status_->SetStatus(StateColour(tab_->CurrentState()), text);
}

}  // namespace kelomira::viewer
