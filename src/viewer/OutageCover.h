#pragma once

#include <QColor>
#include <QWidget>

namespace kelomira::viewer {

// A translucent sheet over a camera's page while the camera is away: what is under it stays seen, greyed,
// and takes no clicks, since the camera behind it cannot act on them.
class COutageCover : public QWidget {
    Q_OBJECT
public:
    explicit COutageCover(QColor colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QColor colour_;
};

}  // namespace kelomira::viewer
