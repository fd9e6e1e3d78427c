#pragma once

#include "GridShape.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace kelomira::viewer {

class CCameraTab;
class CGridCell;

// Every open camera at once, each in a cell of a grid that fills the window (see FitGrid), or one of them
// alone, asked for by Enter on its cell or a double click on its status line; Escape or the bar's button
// goes back to the grid. A bar above the cells says when some are a scroll away.
class CCameraGrid : public QWidget {
    Q_OBJECT
public:
    explicit CCameraGrid(QWidget* parent = nullptr);

    void AddCamera(CCameraTab* tab);
    // Takes the tab's cell away and gives the tab back, unparented.
    CCameraTab* RemoveCamera(CCameraTab* tab);
    // The camera of the cell that last had the keyboard, or the first.
    CCameraTab* CurrentCamera() const;
    void SetCurrentCamera(CCameraTab* tab);
    // The camera shown alone, or none while the grid shows them all.
    CCameraTab* AloneCamera() const;
    void ShowAlone(CCameraTab* tab);
    void ShowAll();
    const GridShape& Shape() const { return shape_; }
    // The room every cell needs at least: a compact panel with the smallest live picture beside it, and
    // the status line.
    static QSize SmallestCell();
    QSize sizeHint() const override;

signals:
    void CurrentCameraChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CGridCell* CellOf(const CCameraTab* tab) const;
    void Arrange();
    void UpdateBar();
    void OnFocusChanged(QWidget* now);

    QLabel* bar_;
    QPushButton* back_;
    QScrollArea* scroll_;
    QWidget* sheet_;  // the cells' parent inside the scroll area
    std::vector<CGridCell*> cells_;
    QPointer<CGridCell> current_;
    QPointer<CGridCell> alone_;
    GridShape shape_;
};

}  // namespace kelomira::viewer
