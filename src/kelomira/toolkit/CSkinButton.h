#pragma once

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPushButton>

#include <cstdint>
#include <optional>
#include <string>

namespace kelomira {

// How a face image covers the button.
enum ImageDrawMode : int16_t {
    DrawNatural = 0,  // unscaled from the top-left, cut to the button
    DrawStretch = 1,  // the whole image stretched over the button
    DrawTile = 2,     // repeated from the top-left, the last row and column cut
};

// A push button whose whole face is an image chosen by its state, with its caption drawn over it.
// A focused or checked button shows its pressed face.
class CSkinButton : public QPushButton {
    Q_OBJECT

public:
    explicit CSkinButton(QWidget* parent = nullptr);
    ~CSkinButton() override;

    // Replaces all images with the given bitmap resources (0: none; a missing disabled image falls back to
    // the normal one). drawMode, edge and focusInset are taken as 16-bit values: a draw mode below 0 becomes
    // DrawNatural and above 1 DrawTile, a negative focus inset 0. A zero cursor id keeps the current cursor.
    // Nothing is repainted.
    void SetBitmaps(uint32_t normalId, uint32_t pressedId, uint32_t hoverId, uint32_t disabledId,
                    uint32_t maskId, int drawMode, int edge, uint32_t cursorId, int focusInset);

    // Drops the current cursor; loads the cursor resource unless the id is 0. Returns whether the button
    // now has what was asked for.
    bool SetCursorResource(uint32_t cursorId);

    void SetTooltipText(const std::string& text);

    // Draws the button pressed regardless of the mouse. Does not repaint.
    void SetChecked(bool checked) { checked_ = checked; }
    bool IsChecked() const { return checked_; }

    // A mark in the top right corner, in colour: something the button stands for is under way (a running
    // tour). Repaints.
    void SetMark(bool marked, QColor colour);
    bool IsMarked() const { return marked_; }

    // The caption placed against the right edge, as a template's right-aligned text style asks.
    void SetCaptionRightAligned(bool rightAligned);
    bool IsCaptionRightAligned() const { return captionRightAligned_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct ItemState {
        bool selected = false;
        bool disabled = false;
        bool focus = false;
    };

    void DrawItem(QPainter& surface, const ItemState& state);
    void DrawMark(QPainter& surface, const QRect& rect);
    void DrawFace(QPainter& surface, const QImage& image, const QRect& rect);
    void DrawCaption(QPainter& surface, const QRect& clip, const QPoint& origin, const QColor& colour);
    void DrawBitmap(QPainter& surface, const QImage& image, const QRect& rect, int mode);
    void DrawMaskedBitmap(QPainter& surface, const QImage& image, const QRect& rect, int mode);
    static void TileBitmap(QPainter& surface, const QImage& image, const QRect& rect);
    static void DrawFocusRect(QPainter& surface, const QRect& rect);
    QPoint CaptionOrigin(const QRect& rect) const;
    static int CaptionRoom(const QRect& rect);

    std::optional<QCursor> cursor_;
    bool hovering_ = false;
    bool mousePressed_ = false;
    QImage normalImage_;
    QImage pressedImage_;
    QImage disabledImage_;
    QImage maskImage_;
    QImage hoverImage_;
    int16_t focusInset_ = 0;
    int32_t edge_ = 0;
    int16_t drawMode_ = DrawStretch;
    QColor backgroundColour_ = Qt::white;
    bool checked_ = false;
    bool marked_ = false;
    QColor markColour_;
    bool captionRightAligned_ = false;
};

}  // namespace kelomira
