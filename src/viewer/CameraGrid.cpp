/*
 * Lays camera tabs out in equal cells on a sheet inside a scroll area, or gives the whole area to
 * one cell. cells_ keeps the order of adding, which is also the order on the sheet; current_ and
 * alone_ are guarded pointers to cells in it and become null when their cell is deleted. Adding a
 * camera, resizing and switching between the two views end in Arrange, which sets the geometry and
 * then lets UpdateBar set the text above it. Focus changes in the application move the current
 * cell along.
 */
#include "CameraGrid.h"

#include "CameraTab.h"
#include "CellStatusLine.h"
#include "GridCell.h"
#include "LivePanePlacement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace kelomira::viewer {

CCameraGrid::CCameraGrid(QWidget* parent)
    : QWidget(parent),
      bar_(new QLabel(this)),
      back_(new QPushButton(tr("All cameras"), this)),
      scroll_(new QScrollArea(this)),
      sheet_(new QWidget) {
    bar_->setWordWrap(true);
    bar_->setContentsMargins(8, 2, 8, 2);
    back_->setToolTip(tr("Back to the grid of every camera (Escape)"));
    back_->hide();
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 4, 0);
    top->addWidget(bar_, 1);
    top->addWidget(back_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Arrange sizes the sheet itself; a resizable one would be fitted to the viewport by the
    // scroll area.
    scroll_->setWidgetResizable(false);
    scroll_->setWidget(sheet_);
    // The scroll area's own resizes are watched, not its viewport's: a scroll bar that appears
    // narrows the viewport alone, so Arrange does not set itself off again.
    scroll_->installEventFilter(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addWidget(scroll_, 1);
    connect(back_, &QPushButton::clicked, this, &CCameraGrid::ShowAll);
    // The focus can land on a widget deep inside a cell, whose focus events do not reach the grid,
    // so the application's signal is used.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    UpdateBar();
}

// The width counts a gap on both sides of the narrowest live picture. A status line is built just
// to read its size hint, so this needs a running QApplication.
QSize CCameraGrid::SmallestCell() {
    const LivePaneRoom room;
    const int width = CCameraTab::kCompactPanel.width() + room.gap + room.minPictureWidth + room.gap;
    return QSize(
        width + 2 * CGridCell::kBorder,
        CCameraTab::CompactRoom().height() + CCellStatusLine().sizeHint().height() + 2 * CGridCell::kBorder);
}

QSize CCameraGrid::sizeHint() const {
    const QSize cell = SmallestCell();
    const int count = std::max<int>(1, static_cast<int>(cells_.size()));
    // A room of 1048576 pixels each way stands for no limit, and an empty grid asks for the room
    // of one cell.
    const GridShape ideal = FitGrid(count, QSize(1 << 20, 1 << 20), cell);
    return QSize(cell.width() * ideal.columns, cell.height() * ideal.rows + bar_->sizeHint().height());
}

// The first camera added becomes the current one without a CurrentCameraChanged. One added while
// another is alone stays hidden until ShowAll.
void CCameraGrid::AddCamera(CCameraTab* tab) {
    auto* cell = new CGridCell(tab, sheet_);
    cells_.push_back(cell);
    connect(cell, &CGridCell::ShowAloneAsked, this, [this, cell] { ShowAlone(cell->Tab()); });
    if (!current_)
        current_ = cell;
    cell->SetCurrent(cell == current_);
    if (alone_)
        cell->hide();
    else
        cell->show();
    Arrange();
}

CCameraTab* CCameraGrid::RemoveCamera(CCameraTab* tab) {
    CGridCell* cell = CellOf(tab);
    if (cell == nullptr)
        return nullptr;
    cells_.erase(std::find(cells_.begin(), cells_.end(), cell));
    const bool wasAlone = cell == alone_;
    // The tab is taken out before the delete, so that it does not go down with its cell.
    CCameraTab* taken = cell->TakeTab();
    delete cell;
    // Deleting the current cell has emptied current_, and the first remaining cell takes over.
    if (!current_ && !cells_.empty()) {
        current_ = cells_.front();
        current_->SetCurrent(true);
    }
    if (wasAlone)
        ShowAll();
    else
        Arrange();
    emit CurrentCameraChanged();
    return taken;
}

CCameraTab* CCameraGrid::CurrentCamera() const {
    if (alone_)
        return alone_->Tab();
    return current_ ? current_->Tab() : nullptr;
}

void CCameraGrid::SetCurrentCamera(CCameraTab* tab) {
    CGridCell* cell = CellOf(tab);
    if (cell == nullptr || cell == current_)
        return;
    if (current_)
        current_->SetCurrent(false);
    current_ = cell;
    current_->SetCurrent(true);
    scroll_->ensureWidgetVisible(cell, 0, 0);
    emit CurrentCameraChanged();
}

CCameraTab* CCameraGrid::AloneCamera() const {
    return alone_ ? alone_->Tab() : nullptr;
}

void CCameraGrid::ShowAlone(CCameraTab* tab) {
    CGridCell* cell = CellOf(tab);
    if (cell == nullptr)
        return;
    // Set before SetCurrentCamera, so that whoever its signal reaches already gets this camera
    // from AloneCamera.
    alone_ = cell;
    SetCurrentCamera(tab);
    for (CGridCell* each : cells_)
        each->setVisible(each == cell);
    Arrange();
    // Hiding the cell that had the focus makes Qt move it elsewhere, so the focus is set after the
    // loop.
    cell->setFocus(Qt::OtherFocusReason);
    // Needed when the camera was already current and SetCurrentCamera stayed silent.
    emit CurrentCameraChanged();
}

void CCameraGrid::ShowAll() {
    if (!alone_)
        return;
    // Remembered because alone_ must be empty before Arrange, which would otherwise fill the view
    // with this cell again; the grid then scrolls back to it.
    CGridCell* was = alone_;
    alone_ = nullptr;
    for (CGridCell* each : cells_)
        each->show();
    Arrange();
    scroll_->ensureWidgetVisible(was, 0, 0);
    was->setFocus(Qt::OtherFocusReason);
    emit CurrentCameraChanged();
}

void CCameraGrid::keyPressEvent(QKeyEvent* event) {
    // The panel's canvas keeps Escape for stopping the camera; elsewhere in the cell it comes here.
    if (event->key() == Qt::Key_Escape && alone_) {
        ShowAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The widget already has its new size when the resize event comes, so Arrange can read it.
bool CCameraGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_ && event->type() == QEvent::Resize)
        Arrange();
    return QWidget::eventFilter(watched, event);
}

CGridCell* CCameraGrid::CellOf(const CCameraTab* tab) const {
    for (CGridCell* cell : cells_)
        if (cell->Tab() == tab)
            return cell;
    return nullptr;
}

void CCameraGrid::Arrange() {
    // The scroll area's whole room: what its scroll bar takes is subtracted below, when there is one.
    const QSize room = scroll_->contentsRect().size();
    if (alone_) {
        // shape_ is left as the last grid had it while one camera is alone.
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sheet_->resize(room);
        alone_->setGeometry(QRect(QPoint(0, 0), room));
        UpdateBar();
        return;
    }
    const int count = static_cast<int>(cells_.size());
    shape_ = FitGrid(count, room, SmallestCell());
    if (shape_.Scrolls()) {
        // The scroll bar takes its width from the cells, so the grid is fitted a second time to
        // what is left. The bar is then forced on, so that it really takes the room subtracted for
        // it.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
        shape_ = FitGrid(count, room - QSize(bar, 0), SmallestCell());
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    const QSize cell = shape_.cell;
    sheet_->resize(cell.width() * shape_.columns, cell.height() * shape_.rows);
    for (int k = 0; k < count; ++k) {
        // Cells fill the sheet row by row: with 3 columns, k = 4 gives column 4 % 3 = 1 and row 4
        // / 3 = 1.
        const QPoint at((k % shape_.columns) * cell.width(), (k / shape_.columns) * cell.height());
        cells_[static_cast<size_t>(k)]->setGeometry(QRect(at, cell));
    }
    UpdateBar();
}

// Showing or hiding the bar can change the height left to the scroll area; its resize then runs
// Arrange again through the event filter.
void CCameraGrid::UpdateBar() {
    back_->setVisible(alone_ != nullptr);
    if (alone_) {
        bar_->setText(
            tr("%1 alone: Escape or All cameras goes back to the grid.").arg(alone_->Tab()->Title()));
        bar_->show();
        return;
    }
    const int count = static_cast<int>(cells_.size());
    if (!shape_.Scrolls() || count == 0) {
        bar_->hide();
        return;
    }
    const QSize cell = SmallestCell();
    bar_->setText(tr("%1 of %2 cameras fit on the screen at once; scroll for the others, or widen the "
                     "window (each camera needs at least %3 x %4 pixels).")
                      .arg(shape_.VisibleCells(count))
                      .arg(count)
                      .arg(cell.width())
                      .arg(cell.height()));
    bar_->show();
}

// Climbs from the focused widget to the nearest cell around it. A null widget, or one outside the
// cells, leaves the current camera as it is.
void CCameraGrid::OnFocusChanged(QWidget* now) {
    for (QWidget* widget = now; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* cell = qobject_cast<CGridCell*>(widget)) {
            if (cell->Tab() != nullptr)
                SetCurrentCamera(cell->Tab());
            return;
        }
        if (widget == this)
            return;
    }
}

}  // namespace kelomira::viewer
