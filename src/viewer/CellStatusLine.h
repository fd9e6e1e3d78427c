#pragma once

#include <QColor>
#include <QWidget>

namespace kelomira::viewer {

// A grid cell's one line about its camera: a coloured dot for the log-in state and the camera's status,
// cut short with an ellipsis where the cell is narrow. A double click on it asks to show the camera alone.
class CCellStatusLine : public QWidget {
    Q_OBJECT
public:
    explicit CCellStatusLine(QWidget* parent = nullptr);

    void SetStatus(const QColor& dot, const QString& text);
    QString Text() const { return text_; }
    QSize sizeHint() const override;

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor dot_;
    QString text_;
};

}  // namespace kelomira::viewer
