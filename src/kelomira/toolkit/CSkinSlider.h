#pragma once

#include <QSlider>

#include <memory>

class QProxyStyle;

namespace kelomira {

// A three-stop slider drawn from a track and a thumb image. Releasing the left button snaps it to the stop
// nearest the release point (positions 0, 50 and 100) and posts UM_SIZE_MODE with the stop (1, 2 or 3)
// to the parent. Keyboard and wheel move it as any slider, without snapping or posting.
class CSkinSlider : public QSlider {
    Q_OBJECT

public:
    explicit CSkinSlider(QWidget* parent = nullptr);
    ~CSkinSlider() override;

    // The groove the thumb travels along, and the thumb itself, in the slider's own coordinates.
    QRect ChannelRect() const;
    QRect ThumbRect() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Makes Qt's handle as long as the thumb image, so that what it hit-tests is what is drawn.
    std::unique_ptr<QProxyStyle> style_;
};

}  // namespace kelomira
