#include "canvas/ImageCanvas.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>

#include <cmath>
#include <utility>

namespace kelomira {
namespace {

// The order in which layers paint: the generation controller's layer 3 lies under the panels.
constexpr int kPaintOrder[] = {3, 0, 1, 2};

// A resize always reports a plain restore.
constexpr unsigned kSizeRestored = 0;

// The key-state flags a layer is given with a mouse event, in the values of the original platform.
constexpr unsigned kKeyLeftButton = 0x0001;
constexpr unsigned kKeyRightButton = 0x0002;
constexpr unsigned kKeyShift = 0x0004;
constexpr unsigned kKeyControl = 0x0008;
constexpr unsigned kKeyMiddleButton = 0x0010;

unsigned KeyFlags(const QMouseEvent& event) {
    unsigned flags = 0;
    if (event.buttons() & Qt::LeftButton)
        flags |= kKeyLeftButton;
    if (event.buttons() & Qt::RightButton)
        flags |= kKeyRightButton;
    if (event.buttons() & Qt::MiddleButton)
        flags |= kKeyMiddleButton;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= kKeyShift;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= kKeyControl;
    return flags;
}

}  // namespace

CImageCanvas::CImageCanvas(QWidget* parent) : QWidget(parent) {}

CImageCanvas::~CImageCanvas() = default;

void CImageCanvas::StartRepaintTimer() {
    if (repaintTimerId_ == 0)
        repaintTimerId_ = startTimer(kRepaintPeriodMs);
}

void CImageCanvas::SetCallback(CanvasDrawProc function, void* context, int kind) {
    StartRepaintTimer();
    if (kind < CbDraw0 || kind > CbDraw3)
        return;
    layers_[static_cast<size_t>(kind - CbDraw0)].draw = function;
    layers_[static_cast<size_t>(kind - CbDraw0)].context = context;
}

void CImageCanvas::SetCallback(CanvasMouseProc function, void* context, int kind) {
    StartRepaintTimer();
    switch (kind) {
        case CbMouse0:
            layers_[0].mouse = function;
            layers_[0].context = context;
            break;
        // Stored for completeness only: the other layers never get mouse events, so their contexts stay.
        case CbMouse1:
            layers_[1].mouse = function;
            break;
        case CbMouse2:
            layers_[2].mouse = function;
            break;
        default:
            break;
    }
}

void CImageCanvas::SetCallback(CanvasResizeProc function, void* context, int kind) {
    StartRepaintTimer();
    int layer = -1;
    switch (kind) {
        case CbResize0:
            layer = 0;
            break;
        case CbResize1:
            layer = 1;
            break;
        case CbResize2:
            layer = 2;
            break;
        case CbResize3:
            layer = 3;
            break;
        default:
            return;
    }
    layers_[static_cast<size_t>(layer)].resize = function;
    layers_[static_cast<size_t>(layer)].context = context;
}

QSize CImageCanvas::PixelSize() const {
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void CImageCanvas::TakeDecodedPicture(const std::string& path, const QImage& picture, uint64_t writeSerial) {
    if (path == imagePath_ && picture.size() == PixelSize())
        background_.Take(path, picture, writeSerial);
}

void CImageCanvas::Repaint() {
    // The picture has the screen's own pixels: on a 2x screen, twice as many each way, drawn at its ratio,
    // so that the panorama shows its pixels rather than a doubled picture; the layers draw in the widget's
    // coordinates on it, their lines scaled with the ratio.
    const qreal ratio = devicePixelRatioF();
    if (picture_.size() != PixelSize() || picture_.devicePixelRatio() != ratio) {
        picture_ = size().isEmpty() ? QImage() : QImage(PixelSize(), QImage::Format_RGB32);
        picture_.setDevicePixelRatio(ratio);
        pictureBuilt_ = false;
    }
    if (picture_.isNull()) {
        update();
        return;
    }
    const QImage* panorama = imageReady_ ? background_.Picture(imagePath_, picture_.size()) : nullptr;
    const uint64_t background = panorama != nullptr ? background_.Serial() : 0;
    RecordOverlays();
    if (pictureBuilt_ && background == builtBackground_ && SameDrawing(overlays_, builtOverlays_))
        return;
    QPainter surface(&picture_);
    painter_.AttachDC(&surface);
    PaintBackground(surface, panorama);
    painter_.Replay(overlays_);
    painter_.AttachDC(nullptr);
    std::swap(overlays_, builtOverlays_);
    builtBackground_ = background;
    pictureBuilt_ = true;
    update();
}

void CImageCanvas::PaintBackground(QPainter& surface, const QImage* panorama) {
    if (panorama != nullptr) {
        // Pixel for pixel: the panorama was decoded at the picture's own size.
        surface.drawImage(QRectF(0, 0, width(), height()), *panorama);
        return;
    }
    painter_.FillArea(QrxRect{0, 0, width(), height()}, kBackground, true);
}

// The layers draw into a list of calls, in their order, to be compared with the picture's before any of it
// is drawn.
void CImageCanvas::RecordOverlays() {
    overlays_.clear();
    painter_.RecordInto(&overlays_);
    for (const int index : kPaintOrder) {
        const Layer& layer = layers_[static_cast<size_t>(index)];
        if (layer.draw != nullptr)
            layer.draw(&painter_, layer.context);
    }
    painter_.RecordInto(nullptr);
}

// Until the first repaint the parent's background shows through.
void CImageCanvas::ShowNotice(const std::string& text) {
    notice_ = text;
    noticeShown_.start();
    update();
}

void CImageCanvas::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter screen(this);
    screen.drawImage(0, 0, picture_);
    if (!notice_.empty() && noticeShown_.isValid() && noticeShown_.elapsed() < kNoticeMs) {
        const QRect band(0, height() - 18, width(), 18);
        screen.fillRect(band, QColor(0, 0, 0, 160));
        screen.setPen(QColor(246, 246, 54));
        screen.drawText(band.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                        QString::fromLocal8Bit(notice_.c_str()));
    }
    // The keyboard's focus: a dotted frame just inside the edge, in black and white to show on any picture.
    if (hasFocus()) {
        const QRect frame = rect().adjusted(0, 0, -1, -1);
        screen.setPen(QPen(Qt::white, 1, Qt::SolidLine));
        screen.drawRect(frame);
        screen.setPen(QPen(Qt::black, 1, Qt::DotLine));
        screen.drawRect(frame);
    }
}

void CImageCanvas::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void CImageCanvas::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void CImageCanvas::timerEvent(QTimerEvent*) {
    if (!notice_.empty() && noticeShown_.elapsed() >= kNoticeMs) {
        notice_.clear();
        update();
    }
    Repaint();
}

void CImageCanvas::NotifyMouse(CanvasMouseEvent event, const QMouseEvent& mouse) {
    const Layer& layer = layers_[0];
    if (layer.mouse == nullptr)
        return;
    const QPointF position = mouse.position();
    layer.mouse(event, KeyFlags(mouse), static_cast<int>(std::floor(position.x())),
                static_cast<int>(std::floor(position.y())), layer.context);
}

// Qt keeps the pointer with this widget while the button is held, so drags may report positions outside
// the canvas, negative ones included.
void CImageCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    NotifyMouse(MousePress, *event);
}

void CImageCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    NotifyMouse(MouseRelease, *event);
}

void CImageCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    NotifyMouse(MouseDrag, *event);
    event->accept();  // a drag on the canvas is not a drag of the view around it
}

void CImageCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const Layer& layer : layers_)
        if (layer.resize != nullptr)
            layer.resize(kSizeRestored, width(), height(), layer.context);
}

}  // namespace kelomira
