#include "toolkit/CSkinSlider.h"

#include "platform/DebugOutput.h"
#include "platform/PostedMessage.h"
#include "resources/ResourceLookup.h"
#include "toolkit/CMemDC.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionSlider>

namespace kelomira {
namespace {

constexpr uint32_t kThumbBitmap = 1017;
constexpr uint32_t kTrackBitmap = 1021;
constexpr uint32_t kHandCursor = 1031;

// The thumb image's width: the length of the handle along the channel.
constexpr int kThumbLength = 11;

class SliderStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SliderLength)
            return kThumbLength;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

struct Stop {
    int number;
    int position;
};

// Thirds of the channel width, measured from the slider's own left edge.
Stop StopFor(int x, int channelWidth) {
    const int third = channelWidth / 3;
    if (x < third)
        return {1, 0};
    if (x <= 2 * third)
        return {2, 50};
    return {3, 100};
}

}  // namespace

CSkinSlider::CSkinSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent), style_(std::make_unique<SliderStyle>()) {
    setStyle(style_.get());
    setAttribute(Qt::WA_OpaquePaintEvent);  // the track image covers every pixel
}

CSkinSlider::~CSkinSlider() {
    setStyle(nullptr);  // back to the application's style before ours goes
}

QRect CSkinSlider::ChannelRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

QRect CSkinSlider::ThumbRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The thumb image is as high as the slider.
    return QRect(handle.left(), 0, handle.width(), height());
}

void CSkinSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Qt holds the pointer for the slider until the release, which therefore always arrives here.
        if (const auto hand = LoadCursorResource(kHandCursor))
            setCursor(*hand);
    }
    QSlider::mousePressEvent(event);
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    unsetCursor();
    const int x = event->position().toPoint().x();
    const int channelWidth = ChannelRect().width();
    DebugOutputF(" %d %d\n", x, channelWidth);
    const Stop stop = StopFor(x, channelWidth);
    PostMessageTo(parentWidget(), UM_SIZE_MODE, static_cast<uintptr_t>(stop.number), 0);
    setValue(stop.position);
    update();
    QSlider::mouseReleaseEvent(event);
}

void CSkinSlider::paintEvent(QPaintEvent*) {
    const QRect thumb = ThumbRect();
    const QImage thumbImage = LoadBitmapResource(kThumbBitmap);
    const QImage trackImage = LoadBitmapResource(kTrackBitmap);

    QPainter window(this);
    CMemDC memory(&window, rect());
    if (!trackImage.isNull())
        memory.drawImage(rect(), trackImage);
    if (!thumbImage.isNull())
        memory.drawImage(thumb, thumbImage);
}

}  // namespace kelomira
