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

#include <cmath>

namespace kelomira {
namespace {

constexpr uint32_t kThumbBitmap = 1017;
constexpr uint32_t kTrackBitmap = 1021;
constexpr uint32_t kHandCursor = 1031;

// The thumb image's width: the length of the handle along the channel.
constexpr int kThumbLength = 11;

// The track image's ticks, by their middles in the image's columns, and the image's width: the thumb stands
// on the left tick at the lowest value and on the right one at the highest.
constexpr double kFirstTickMiddle = 9.0;
constexpr double kLastTickMiddle = 46.0;
constexpr double kTrackImageWidth = 55.0;

// Where the thumb's left edge stands for value, with the track stretched over width pixels.
int ThumbLeft(int width, int value, int minimum, int maximum) {
    const double first = kFirstTickMiddle * width / kTrackImageWidth;
    const double last = kLastTickMiddle * width / kTrackImageWidth;
    const double share = maximum > minimum ? double(value - minimum) / (maximum - minimum) : 0.0;
    return static_cast<int>(std::lround(first + (last - first) * share - kThumbLength / 2.0));
}

// Qt's handle as long as the thumb image and travelling between the outer ticks, so that what it hit-tests
// and drags is what is drawn.
class SliderStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SliderLength)
            return kThumbLength;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_Slider || slider == nullptr || slider->orientation != Qt::Horizontal)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect area = slider->rect;
        if (sub == SC_SliderHandle) {
            const int left =
                ThumbLeft(area.width(), slider->sliderPosition, slider->minimum, slider->maximum);
            return QRect(area.left() + left, area.top(), kThumbLength, area.height());
        }
        if (sub == SC_SliderGroove) {
            const int first = ThumbLeft(area.width(), slider->minimum, slider->minimum, slider->maximum);
            const int last = ThumbLeft(area.width(), slider->maximum, slider->minimum, slider->maximum);
            return QRect(area.left() + first, area.top(), last - first + kThumbLength, area.height());
        }
        return QProxyStyle::subControlRect(control, option, sub, widget);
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

// The platform's own channel, whose thirds decide the stop, whatever the thumb's travel.
QRect CSkinSlider::ChannelRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style_->baseStyle()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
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
