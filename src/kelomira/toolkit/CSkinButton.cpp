#include "toolkit/CSkinButton.h"

#include "platform/DebugOutput.h"
#include "resources/ResourceLookup.h"

#include <qdrawutil.h>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelomira {
namespace {

// The caption's cell height, from which its vertical place follows.
constexpr int kCaptionHeight = 13;
// Disabled captions are embossed: a highlight copy under text dark enough to read on the disabled face
// (at least 3 : 1 against its darkest grey).
const QColor kDisabledHighlight(0xFF, 0xFF, 0xFF);
const QColor kDisabledText(0x66, 0x66, 0x66);

// The horizontal squeeze of the caption font: its average character two fifths of its cell height, as the
// module's bitmap font has it, and narrower still when the caption would not fit between the edges.
double CaptionSqueeze(const QFont& font, const QString& caption, int room) {
    const QFontMetricsF metrics(font);
    double squeeze = 1.0;
    const double average = metrics.averageCharWidth();
    const int wanted = (2 * QFontMetrics(font).height()) / 5;
    if (average > 0 && wanted > 0)
        squeeze = wanted / average;
    const double width = metrics.horizontalAdvance(caption) * squeeze;
    if (width > room && width > 0)
        squeeze *= room / width;
    return squeeze;
}

QImage LoadImage(uint32_t id) {
    return id == 0 ? QImage() : LoadBitmapResource(id);
}

// The part of an unscaled image that fits the rectangle, from its top-left.
QRect NaturalSource(const QImage& image, const QRect& rect) {
    return QRect(0, 0, std::min(image.width(), rect.width()), std::min(image.height(), rect.height()));
}

}  // namespace

CSkinButton::CSkinButton(QWidget* parent) : QPushButton(parent) {
    setMouseTracking(true);                 // hover starts on the first move, not only on enter
    setAttribute(Qt::WA_OpaquePaintEvent);  // the face covers every pixel
}

CSkinButton::~CSkinButton() = default;

void CSkinButton::SetBitmaps(uint32_t normalId, uint32_t pressedId, uint32_t hoverId, uint32_t disabledId,
                             uint32_t maskId, int drawMode, int edge, uint32_t cursorId, int focusInset) {
    normalImage_ = LoadImage(normalId);
    pressedImage_ = LoadImage(pressedId);
    hoverImage_ = LoadImage(hoverId);
    disabledImage_ = LoadImage(disabledId != 0 ? disabledId : normalId);

    const auto mode = static_cast<int16_t>(drawMode);
    drawMode_ = mode < 0 ? int16_t{DrawNatural} : mode > 1 ? int16_t{DrawTile} : mode;
    edge_ = static_cast<int16_t>(edge);
    const auto inset = static_cast<int16_t>(focusInset);
    focusInset_ = inset < 0 ? 0 : inset;
    maskImage_ = LoadImage(maskId);
    if (cursorId != 0)
        SetCursorResource(cursorId);
}

bool CSkinButton::SetCursorResource(uint32_t cursorId) {
    cursor_.reset();
    unsetCursor();
    if (cursorId == 0)
        return true;
    cursor_ = LoadCursorResource(cursorId);
    if (!cursor_)
        return false;
    setCursor(*cursor_);
    return true;
}

void CSkinButton::SetTooltipText(const std::string& text) {
    setToolTip(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
}

void CSkinButton::SetMark(bool marked, QColor colour) {
    if (marked_ == marked && markColour_ == colour)
        return;
    marked_ = marked;
    markColour_ = colour;
    update();
}

void CSkinButton::DrawMark(QPainter& surface, const QRect& rect) {
    if (!marked_)
        return;
    // A triangle in the corner, a quarter of the shorter side, clear of a centred caption.
    const int side = std::max(4, std::min(rect.width(), rect.height()) / 3);
    const QPoint corner = rect.topRight() + QPoint(1, 0);
    const QPoint points[] = {corner, corner - QPoint(side, 0), corner + QPoint(0, side)};
    surface.save();
    surface.setRenderHint(QPainter::Antialiasing, false);
    surface.setPen(Qt::NoPen);
    surface.setBrush(markColour_);
    surface.drawPolygon(points, 3);
    surface.restore();
}

void CSkinButton::SetCaptionRightAligned(bool rightAligned) {
    if (captionRightAligned_ == rightAligned)
        return;
    captionRightAligned_ = rightAligned;
    update();
}

void CSkinButton::paintEvent(QPaintEvent*) {
    // Drawn off screen first: the mask composition reads back what is already on the surface.
    QImage surface(size(), QImage::Format_RGB32);
    {
        QPainter painter(&surface);
        DrawItem(painter, ItemState{isDown(), !isEnabled(), hasFocus()});
    }
    QPainter(this).drawImage(0, 0, surface);
}

void CSkinButton::DrawItem(QPainter& surface, const ItemState& state) {
    const QRect rect(QPoint(0, 0), size());
    surface.fillRect(rect, backgroundColour_);
    const QPoint origin = CaptionOrigin(rect);

    if (state.disabled) {
        DrawFace(surface, disabledImage_, rect);
        if (edge_ != 0)
            qDrawWinPanel(&surface, rect, palette(), false);
        // Embossed: a highlight copy one pixel down and right, the grey text over it.
        DrawCaption(surface, rect, origin + QPoint(1, 1), kDisabledHighlight);
        DrawCaption(surface, rect, origin, kDisabledText);
        DrawMark(surface, rect);
        return;
    }

    const bool pushed = state.selected || state.focus || checked_;
    if (pushed)
        DrawFace(surface, pressedImage_, rect);
    else
        DrawFace(surface, hovering_ && !hoverImage_.isNull() ? hoverImage_ : normalImage_, rect);
    if (edge_ != 0)
        qDrawWinPanel(&surface, rect, palette(), pushed);

    QRect clip = rect;
    if (state.focus && focusInset_ > 0) {
        clip = rect.adjusted(focusInset_, focusInset_, -focusInset_, -focusInset_);
        DrawFocusRect(surface, clip);
    }
    DrawCaption(surface, clip, origin, palette().color(QPalette::ButtonText));
    DrawMark(surface, rect);
}

void CSkinButton::DrawFace(QPainter& surface, const QImage& image, const QRect& rect) {
    if (image.isNull())
        surface.fillRect(rect, palette().color(QPalette::Button));
    else
        DrawBitmap(surface, image, rect, drawMode_);
}

// A caption keeps a pixel clear of each edge, where the face draws its border.
int CSkinButton::CaptionRoom(const QRect& rect) {
    return std::max(rect.width() - 4, 1);
}

QPoint CSkinButton::CaptionOrigin(const QRect& rect) const {
    const QString caption = text();
    const double squeeze = CaptionSqueeze(font(), caption, CaptionRoom(rect));
    const int textWidth =
        static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(caption) * squeeze));
    const int x = captionRightAligned_ ? rect.width() - textWidth - 2 : (rect.width() - textWidth) / 2;
    return QPoint(x, (rect.height() - kCaptionHeight) / 2);
}

void CSkinButton::DrawCaption(QPainter& surface, const QRect& clip, const QPoint& origin,
                              const QColor& colour) {
    const QString caption = text();
    if (caption.isEmpty())
        return;
    surface.save();
    surface.setClipRect(clip);
    surface.setFont(font());
    surface.setPen(colour);
    // The origin is the top-left of the text cell.
    surface.translate(origin.x(), origin.y() + QFontMetrics(font()).ascent());
    surface.scale(CaptionSqueeze(font(), caption, CaptionRoom(QRect(QPoint(0, 0), size()))), 1.0);
    surface.drawText(0, 0, caption);
    surface.restore();
}

void CSkinButton::DrawBitmap(QPainter& surface, const QImage& image, const QRect& rect, int mode) {
    DebugOutputF("%d", mode);
    if (image.isNull())
        return;
    if (mode == DrawTile) {
        TileBitmap(surface, image, rect);
        return;
    }
    if (!maskImage_.isNull()) {
        DrawMaskedBitmap(surface, image, rect, mode);
        return;
    }
    if (mode == DrawNatural)
        surface.drawImage(rect.topLeft(), image, NaturalSource(image, rect));
    else
        surface.drawImage(rect, image);
}

void CSkinButton::DrawMaskedBitmap(QPainter& surface, const QImage& image, const QRect& rect, int mode) {
    // The composition starts from what the surface shows and needs its pixels.
    const auto* target = dynamic_cast<const QImage*>(surface.device());
    if (target == nullptr)
        return;
    QImage composition = target->copy(rect);
    if (composition.isNull())
        return;
    {
        QPainter painter(&composition);
        auto apply = [&](const QImage& source, QPainter::CompositionMode operation) {
            painter.setCompositionMode(operation);
            if (mode == DrawNatural)
                painter.drawImage(QPoint(0, 0), source, NaturalSource(source, rect));
            else
                painter.drawImage(QPoint(0, 0), source.scaled(rect.size()));
        };
        // Where the mask is white the surface stays, where it is black the face shows.
        apply(image, QPainter::RasterOp_SourceXorDestination);
        apply(maskImage_, QPainter::RasterOp_SourceAndDestination);
        apply(image, QPainter::RasterOp_SourceXorDestination);
    }
    surface.drawImage(rect.topLeft(), composition);
}

void CSkinButton::TileBitmap(QPainter& surface, const QImage& image, const QRect& rect) {
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    for (int y = rect.top(); y < bottom; y += image.height())
        for (int x = rect.left(); x < right; x += image.width())
            surface.drawImage(
                QPoint(x, y), image,
                QRect(0, 0, std::min(image.width(), right - x), std::min(image.height(), bottom - y)));
}

void CSkinButton::DrawFocusRect(QPainter& surface, const QRect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // Every other pixel round the edge, inverted, so it shows on any face.
    std::vector<QPoint> edge;
    for (int x = rect.left(); x <= rect.right(); ++x)
        edge.emplace_back(x, rect.top());
    for (int y = rect.top() + 1; y <= rect.bottom(); ++y)
        edge.emplace_back(rect.right(), y);
    for (int x = rect.right() - 1; x >= rect.left() && rect.bottom() > rect.top(); --x)
        edge.emplace_back(x, rect.bottom());
    for (int y = rect.bottom() - 1; y > rect.top() && rect.right() > rect.left(); --y)
        edge.emplace_back(rect.left(), y);
    std::vector<QPoint> dots;
    for (size_t i = 0; i < edge.size(); i += 2)
        dots.push_back(edge[i]);

    surface.save();
    surface.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white, 1);
    pen.setCosmetic(true);
    surface.setPen(pen);
    surface.drawPoints(dots.data(), static_cast<int>(dots.size()));
    surface.restore();
}

void CSkinButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        hovering_ = false;
        mousePressed_ = true;
    }
    QPushButton::mousePressEvent(event);  // sets the pushed state; the focus comes with the click
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        mousePressed_ = false;
    QPushButton::mouseReleaseEvent(event);  // clicks only when the pointer is still over the button
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
    if (!mousePressed_ && !hovering_) {
        hovering_ = true;
        update();
    }
    // While held, Qt keeps the pushed state following the pointer across the edge.
    QPushButton::mouseMoveEvent(event);
    event->accept();  // the parent never sees moves over a button
}

void CSkinButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A fast second click is a second press.
    if (event->button() == Qt::LeftButton)
        mousePressEvent(event);
    else
        QPushButton::mouseDoubleClickEvent(event);
}

void CSkinButton::focusOutEvent(QFocusEvent* event) {
    if (mouseGrabber() == this)
        releaseMouse();
    mousePressed_ = false;
    QPushButton::focusOutEvent(event);
}

void CSkinButton::enterEvent(QEnterEvent* event) {
    if (!mousePressed_ && !hovering_) {
        hovering_ = true;
        update();
    }
    QPushButton::enterEvent(event);
}

void CSkinButton::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

}  // namespace kelomira
