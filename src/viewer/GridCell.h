#pragma once

#include <QWidget>

namespace kelomira::viewer {

class CCameraTab;
class CCellStatusLine;

// One camera in the grid: its tab's page, where the panel and the live picture are, and under it a status
// line. Enter on the cell, or a double click on its status line, asks to show the camera alone.
class CGridCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBorder = 2;

    CGridCell(CCameraTab* tab, QWidget* parent);

    CCameraTab* Tab() const { return tab_; }
    // Gives the tab up to the caller, for another layout.
    CCameraTab* TakeTab();
    void SetCurrent(bool current);
    CCellStatusLine* StatusLine() const { return status_; }

signals:
    void ShowAloneAsked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateStatus();

    CCameraTab* tab_;
    CCellStatusLine* status_;
    bool current_ = false;
};

}  // namespace kelomira::viewer
