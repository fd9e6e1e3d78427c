/*
 * Paints lines, frames, fills, images, captions and progress pies on a QPainter surface, or stores
 * them for later. Each drawing method first offers its call to Recorded; while a recording list is
 * set, the call is appended there and nothing is painted. Otherwise, given a surface, the method
 * works under a SurfaceState, so pens, brushes and transforms do not leak into the next call.
 * Replay sends stored calls back through the same methods, so direct and replayed painting share
 * one path.
 */
#include "toolkit/CPainter.h"

#include "toolkit/CaptionFont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

namespace kelomira {
namespace {

// Puts the surface's pen, brush, font and hints back however the call leaves them.
class SurfaceState {
public:
    // Saves first, then sets hard edges and plain blending, so a primitive does not depend on what
    // the caller left. Methods that want smoothing turn it on after creating this object.
    explicit SurfaceState(QPainter& surface) : surface_(surface) {
        surface_.save();
        surface_.setRenderHint(QPainter::Antialiasing, false);
        surface_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    ~SurfaceState() { surface_.restore(); }
    SurfaceState(const SurfaceState&) = delete;
    SurfaceState& operator=(const SurfaceState&) = delete;

private:
    QPainter& surface_;
};

// The width is at least 1 because Qt treats a pen of width 0 as cosmetic, one device pixel wide at
// any scale. The miter join keeps frame corners square.
QPen SolidPen(int width, ColorRef colour) {
    QPen pen(ToQColor(colour), std::max(width, 1));
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The pixels of a 1-pixel line from the start up to, not including, the end point.
std::vector<QPoint> LinePixels(int x1, int y1, int x2, int y2) {
    // Bresenham's algorithm for all directions. From (0, 0) to (3, 1) it yields (0, 0), (1, 0) and
    // (2, 1). Equal points yield nothing.
    std::vector<QPoint> pixels;
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
        pixels.emplace_back(x, y);
        // Taken once, before either test, so both axes decide on the same error and may step
        // together, giving a diagonal move.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
    return pixels;
}

// The angle of the radial through a point, in degrees counter-clockwise from three o'clock.
double RadialAngle(double centreX, double centreY, int x, int y) {
    // The y difference is reversed because the surface's y grows downwards; a point straight above
    // the centre gives 90. Results lie between -180 and 180.
    return std::atan2(centreY - y, x - centreX) * 180.0 / std::numbers::pi;
}

// The rectangle whose 1-pixel outline covers left..right-1, top..bottom-1: Qt strokes a rectangle one
// pixel wider and higher than its size.
QRect OutlineRect(int left, int top, int right, int bottom) {
    // The corners may come in either order. Left 10 and right 20 give a width of 9, stroked on
    // columns 10 to 19. Equal sides would give a width of -1, so the callers return before that.
    return QRect(std::min(left, right), std::min(top, bottom), std::abs(right - left) - 1,
                 std::abs(bottom - top) - 1);
}

}  // namespace

// True means the call was stored and the caller must return without painting.
bool CPainter::Recorded(PaintCall call) {
    if (recording_ == nullptr)
        return false;
    recording_->push_back(std::move(call));
    return true;
}

void CPainter::Replay(const PaintCalls& calls) {
    // Recording is suspended during the replay; otherwise each method called below would store its
    // call again instead of painting it.
    PaintCalls* const recording = std::exchange(recording_, nullptr);
    for (const PaintCall& call : calls) {
        // The positions in values are an agreement with the Recorded call in each drawing method,
        // so a change to the order there must be made here too.
        const auto& v = call.values;
        switch (call.kind) {
            case PaintCall::Line:
                DrawLine(v[0], v[1], v[2], v[3], v[4], call.colour);
                break;
            case PaintCall::Frame:
                DrawFrame(v[0], v[1], v[2], v[3], v[4], call.colour);
                break;
            case PaintCall::Fill:
                FillArea(QrxRect{v[0], v[1], v[2], v[3]}, call.colour, call.opaque);
                break;
            case PaintCall::Caption: {
                CaptionItem caption;
                caption.left = v[0];
                caption.top = v[1];
                caption.right = v[2];
                caption.bottom = v[3];
                caption.colour = call.colour;
                caption.text = call.text;
                DrawCaption(std::move(caption));
                break;
            }
            case PaintCall::ProgressPie:
                DrawProgressPie(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], call.colour);
                break;
            case PaintCall::ImageFile:
                DrawImageFile(QrxRect{v[0], v[1], v[2], v[3]}, call.text);
                break;
        }
    }
    recording_ = recording;
}

void CPainter::DrawLine(int x1, int y1, int x2, int y2, int penWidth, ColorRef colour) {
    if (Recorded({.kind = PaintCall::Line, .values = {x1, y1, x2, y2, penWidth}, .colour = colour}))
        return;
    if (surface_ == nullptr)
        return;
    SurfaceState state(*surface_);
    // Thin lines are set pixel by pixel and leave out the end point, while wider ones go to Qt and
    // have round caps at both ends.
    if (penWidth <= 1) {
        // Not cosmetic: on a screen of ratio 2 each point is 2 x 2 of its pixels, as wide as a frame's line.
        surface_->setPen(SolidPen(1, colour));
        const std::vector<QPoint> pixels = LinePixels(x1, y1, x2, y2);
        surface_->drawPoints(pixels.data(), static_cast<int>(pixels.size()));
        return;
    }
    QPen pen = SolidPen(penWidth, colour);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    surface_->setPen(pen);
    surface_->drawLine(x1, y1, x2, y2);
}

void CPainter::DrawFrame(int left, int top, int right, int bottom, int penWidth, ColorRef colour) {
    if (Recorded(
            {.kind = PaintCall::Frame, .values = {left, top, right, bottom, penWidth}, .colour = colour}))
        return;
    if (surface_ == nullptr || left == right || top == bottom)
        return;
    SurfaceState state(*surface_);
    surface_->setPen(SolidPen(penWidth, colour));
    surface_->setBrush(Qt::NoBrush);
    surface_->drawRect(OutlineRect(left, top, right, bottom));
}

void CPainter::FillArea(const QrxRect& rect, ColorRef colour, bool opaque) {
    if (Recorded({.kind = PaintCall::Fill,
                  .values = {rect.left, rect.top, rect.right, rect.bottom},
                  .colour = colour,
                  .opaque = opaque}))
        return;
    if (surface_ == nullptr)
        return;
    SurfaceState state(*surface_);
    if (opaque) {
        if (rect.right <= rect.left || rect.bottom <= rect.top)
            return;
        // Right and bottom are exclusive, but a QRect built from two points includes both, hence
        // the -1: 0 to 10 fills pixels 0 to 9.
        surface_->fillRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)),
                           ToQColor(colour));
        return;
    }
    // 35 of 255, roughly 14 percent opacity.
    constexpr int kTranslucentAlpha = 0x23;
    surface_->setPen(Qt::NoPen);
    surface_->setBrush(ToQColor(colour, kTranslucentAlpha));
    const QPolygon corners({QPoint(rect.left, rect.top), QPoint(rect.left, rect.bottom),
                            QPoint(rect.right, rect.bottom), QPoint(rect.right, rect.top)});
    surface_->drawPolygon(corners, Qt::OddEvenFill);
}

void CPainter::DrawImageFile(const QrxRect& rect, const std::string& path) {
    if (Recorded({.kind = PaintCall::ImageFile,
                  .values = {rect.left, rect.top, rect.right, rect.bottom},
                  .text = path}))
        return;
    if (surface_ == nullptr)
        return;
    // Only the path is recorded, so the file is read each time the call is painted, and a replay
    // shows its content at that moment. An unreadable file draws nothing.
    const QImage image(QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())));
    if (image.isNull())
        return;
    SurfaceState state(*surface_);
    surface_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    surface_->drawImage(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), image);
}

void CPainter::DrawCaption(CaptionItem item) {
    if (Recorded({.kind = PaintCall::Caption,
                  .values = {item.left, item.top, item.right, item.bottom},
                  .colour = item.colour,
                  .text = item.text}))
        return;
    if (surface_ == nullptr)
        return;
    const CaptionFont caption = MakeCaptionFont(item.bottom - item.top);
    const int x = (item.left + item.right) / 2;
    // The smaller value is the upper edge even when top and bottom are swapped.
    const int y = std::min(item.top, item.bottom);
    const QString text = QString::fromLocal8Bit(item.text.data(), static_cast<qsizetype>(item.text.size()));

    SurfaceState state(*surface_);
    surface_->setRenderHint(QPainter::TextAntialiasing, true);
    surface_->setFont(caption.font);
    surface_->setPen(ToQColor(item.colour));
    const QFontMetricsF metrics(caption.font, surface_->device());
    // Centred on x by the text's advance, the top of its cell at y.
    surface_->translate(x, y);
    // Scaling follows the move to x, so the text narrows or widens about its centre. With an
    // advance of 80, a scale of 0.5 and x at 100, it spans 80 to 120.
    surface_->scale(caption.widthScale, 1.0);
    surface_->drawText(QPointF(-metrics.horizontalAdvance(text) / 2.0, metrics.ascent()), text);
}

void CPainter::DrawProgressPie(int left, int top, int right, int bottom, int endX, int endY, int startX,
                               int startY, int penWidth, ColorRef colour) {
    if (Recorded({.kind = PaintCall::ProgressPie,
                  .values = {left, top, right, bottom, endX, endY, startX, startY, penWidth},
                  .colour = colour}))
        return;
    if (surface_ == nullptr || left == right || top == bottom)
        return;
    SurfaceState state(*surface_);
    surface_->setPen(SolidPen(penWidth, colour));
    surface_->setBrush(ToQColor(colour));
    const QRect ellipse = OutlineRect(left, top, right, bottom);

    const double centreX = (left + right) / 2.0;
    const double centreY = (top + bottom) / 2.0;
    const double startAngle = RadialAngle(centreX, centreY, startX, startY);
    // The counter-clockwise sweep from start to end. Adding 720 keeps the difference positive
    // before the remainder is taken: start 90 and end 0 give 630, which becomes 270.
    const double span = std::fmod(RadialAngle(centreX, centreY, endX, endY) - startAngle + 720.0, 360.0);
    const int span16 = static_cast<int>(std::lround(span * 16.0));
    // Equal radials give a span of 0 and no pie, leaving just the outline.
    if (span16 > 0)
        surface_->drawPie(ellipse, static_cast<int>(std::lround(startAngle * 16.0)), span16);

    // The whole ellipse is outlined last and unfilled, so the part the pie does not cover still
    // has its edge.
    surface_->setBrush(Qt::NoBrush);
    surface_->drawEllipse(ellipse);
}

}  // namespace kelomira
