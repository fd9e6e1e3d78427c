#pragma once

#include "canvas/CanvasCallbacks.h"
#include "images/ScaledImageCache.h"
#include "toolkit/CPainter.h"
#include "toolkit/PaintCall.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

namespace kelomira {

// The panorama area of the view: the image file stretched over the whole canvas (or a flat grey without
// one) with up to four overlay layers on top. It repaints itself every 100 ms into an off-screen picture
// and puts that on the screen in one step, so overlays never flicker. Left-button presses, drags and
// releases go to layer 0 alone; every layer hears about size changes.
class CImageCanvas : public QWidget {
    Q_OBJECT

public:
    explicit CImageCanvas(QWidget* parent = nullptr);
    ~CImageCanvas() override;

    // Stores a callback under a CanvasCallbackKind; the first call of any kind starts the repaint timer.
    // A kind that is unknown, or that does not take this kind of function, stores nothing.
    void SetCallback(CanvasDrawProc function, void* context, int kind);
    void SetCallback(CanvasMouseProc function, void* context, int kind);
    void SetCallback(CanvasResizeProc function, void* context, int kind);

    // The next repaint shows the new file.
    void SetImagePath(const std::string& path) { imagePath_ = path; }
    const std::string& ImagePath() const { return imagePath_; }
    // path's picture at the canvas's size, decoded elsewhere: shown instead of decoding the file, as long as
    // the canvas shows path at that size and no image file was written after writeSerial.
    void TakeDecodedPicture(const std::string& path, const QImage& picture, uint64_t writeSerial);
    // A line of text over the bottom of the canvas for kNoticeMs, such as that the camera lacks a feature.
    void ShowNotice(const std::string& text);
    const std::string& Notice() const { return notice_; }
    static constexpr int kNoticeMs = 6000;
    // Without it only the flat background is shown, whatever is on disk.
    void SetImageReady(bool ready) { imageReady_ = ready; }
    bool IsImageReady() const { return imageReady_; }

    bool IsRepaintTimerRunning() const { return repaintTimerId_ != 0; }
    // One repaint, as the timer runs it: every layer draws, and the picture is rebuilt and shown when the
    // background or any layer's drawing differs from what the picture holds.
    void Repaint();
    // The canvas's size in the screen's pixels: its size times the device pixel ratio.
    QSize PixelSize() const;
    // The picture the last repaint built, in the screen's pixels (PixelSize); null before the first one.
    const QImage& Picture() const { return picture_; }

    static constexpr int kRepaintPeriodMs = 100;
    static constexpr ColorRef kBackground = Rgb(125, 134, 128);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Layer {
        CanvasDrawProc draw = nullptr;
        void* context = nullptr;
        CanvasMouseProc mouse = nullptr;
        CanvasResizeProc resize = nullptr;
    };

    void StartRepaintTimer();
    void PaintBackground(QPainter& surface, const QImage* panorama);
    void RecordOverlays();
    void NotifyMouse(CanvasMouseEvent event, const QMouseEvent& mouse);

    std::array<Layer, 4> layers_{};
    bool dragging_ = false;
    int repaintTimerId_ = 0;
    std::string imagePath_;
    CPainter painter_;
    bool imageReady_ = false;
    QImage picture_;
    std::string notice_;
    QElapsedTimer noticeShown_;
    CScaledImageCache background_;
    // What the picture was last built from: the panorama's serial (0: the flat background) and the layers'
    // drawing. A tick that would build it from the same leaves it, and the screen, as they are.
    bool pictureBuilt_ = false;
    uint64_t builtBackground_ = 0;
    PaintCalls builtOverlays_;
    PaintCalls overlays_;
};

}  // namespace kelomira
