/*
 * Checks how CSkinButton chooses and paints its face and how it reacts to pointer, focus and
 * clicks. The fixture shows a real window with one button; a test gives the button image ids
 * through SetBitmaps, puts it into a state, renders it and compares pixels with the bitmap
 * resources themselves. In these calls a zero id means no image, the fifth argument is the mask
 * and the last one the inset of the focus rectangle. Where caption, mask, focus rectangle or draw
 * mode is the subject, one image serves all four states, so that the state cannot change the face.
 */
#include "resources/ResourceLookup.h"
#include "toolkit/CSkinButton.h"

#include "DebugCapture.h"
#include "PixelTools.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kelomira;

namespace {

// The wide skin's images: normal, pressed, hover, disabled, each a different colour in the middle.
constexpr uint32_t kNormal = 1006;
constexpr uint32_t kPressed = 1005;
constexpr uint32_t kHover = 1008;
constexpr uint32_t kDisabled = 1007;
constexpr uint32_t kFlatGrey = 1004;
constexpr uint32_t kArrow = 1016;  // 11 x 11

// A shown top-level window holding one button at its natural 58 x 22 size.
class SkinButtonTest : public ::testing::Test {
protected:
    // Also called by hand for each case of the state table. The assignment to window_ deletes the
    // previous window together with its button, so button_ has to be set again before it is used.
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->resize(200, 100);
        // Takes the focus when the window is activated, so that only Focus() gives it to the button.
        auto* elsewhere = new QWidget(window_.get());
        elsewhere->setGeometry(100, 50, 20, 20);
        elsewhere->setFocusPolicy(Qt::StrongFocus);
        elsewhere->setFocus();
        button_ = new CSkinButton(window_.get());  // owned by the window
        button_->setGeometry(10, 10, 58, 22);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Sends the event directly, so that the result does not depend on where the real pointer is.
    // The button sits at (10, 10), which makes its (5, 5) the window's (15, 15).
    void Hover() {
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), button_->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button_, &enter);
    }

    void Focus() {
        QApplication::setActiveWindow(window_.get());
        button_->setFocus(Qt::OtherFocusReason);
        // The window system may grant activation and focus later, so this waits for them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button_->hasFocus(); }));
    }

    // The rendered face at the middle of its top half, where no caption is drawn.
    QRgb FacePixel() { return Pixel(Rendered(*button_), 29, 5); }

    // Reads the same spot as FacePixel(), straight from the resource. The two can be compared only
    // while the button has the image's own size, since stretching would shift the spot.
    static QRgb ImagePixel(uint32_t id) { return Pixel(LoadBitmapResource(id), 29, 5); }

    std::unique_ptr<QWidget> window_;
    CSkinButton* button_ = nullptr;
};

}  // namespace

TEST_F(SkinButtonTest, FaceFollowsTheStateInThisOrderDisabledPushedHoverNormal) {
    const QRgb buttonFace = Opaque(button_->palette().color(QPalette::Button));
    struct Case {
        const char* name;
        uint32_t normal, pressed, hover, disabled;
        bool enabled, down, focus, checked, hovering;
        QRgb expected;
    };
    // The cases also fix the fallbacks. Without a hover or disabled image the normal one is shown,
    // and without a normal image the palette's button colour. A missing pressed image does not
    // fall back to the normal one but shows the button colour at once.
    const Case cases[] = {
        {"normal", kNormal, kPressed, kHover, kDisabled, true, false, false, false, false,
         ImagePixel(kNormal)},
        {"hover", kNormal, kPressed, kHover, kDisabled, true, false, false, false, true, ImagePixel(kHover)},
        {"hover without its image shows normal", kNormal, kPressed, 0, kDisabled, true, false, false, false,
         true, ImagePixel(kNormal)},
        {"pushed", kNormal, kPressed, kHover, kDisabled, true, true, false, false, true,
         ImagePixel(kPressed)},
        {"focused", kNormal, kPressed, kHover, kDisabled, true, false, true, false, true,
         ImagePixel(kPressed)},
        {"checked", kNormal, kPressed, kHover, kDisabled, true, false, false, true, true,
         ImagePixel(kPressed)},
        {"disabled beats checked and hover", kNormal, kPressed, kHover, kDisabled, false, false, false, true,
         true, ImagePixel(kDisabled)},
        {"disabled without its image shows normal", kNormal, kPressed, kHover, 0, false, false, false, false,
         false, ImagePixel(kNormal)},
        {"disabled with neither image", 0, kPressed, kHover, 0, false, false, false, false, false,
         buttonFace},
        {"normal image missing", 0, kPressed, kHover, kDisabled, true, false, false, false, false,
         buttonFace},
        {"pressed image missing", kNormal, 0, kHover, kDisabled, true, true, false, false, false, buttonFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that focus, hover and the checked state of the last one
        // are gone.
        SetUp();
        button_->SetBitmaps(c.normal, c.pressed, c.hover, c.disabled, 0, DrawStretch, 0, 0, 0);
        button_->setEnabled(c.enabled);
        button_->setDown(c.down);
        button_->SetChecked(c.checked);
        if (c.hovering)
            Hover();
        if (c.focus)
            Focus();
        EXPECT_EQ(FacePixel(), c.expected);
    }
}

TEST_F(SkinButtonTest, LeavingRestoresTheNormalFace) {
    button_->SetBitmaps(kNormal, kPressed, kHover, kDisabled, 0, DrawStretch, 0, 0, 0);
    // A move without buttons takes up hovering even when no enter event came first.
    const QPointF at(20, 10);
    QMouseEvent move(QEvent::MouseMove, at, button_->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button_, &move);
    EXPECT_EQ(FacePixel(), ImagePixel(kHover));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button_, &leave);
    EXPECT_EQ(FacePixel(), ImagePixel(kNormal));
}

TEST_F(SkinButtonTest, CaptionIsCentredOrAgainstTheRightEdgeAndAlwaysInside) {
    struct Case {
        const char* name;
        const char* caption;
        bool rightAligned;
        int centre;  // of the ink; 0: not checked
        int right;   // rightmost ink column at most; 0: not checked
    };
    const Case cases[] = {
        {"centred", "IIII", false, 35, 0},
        {"right-aligned", "IIII", true, 0, 67},
        {"the module's longest key", "w_Auto-Tour", false, 35, 0},
        {"a translation longer than the button", "Automatische Rundfahrt", false, 35, 0},
        {"right-aligned and too long", "Automatische Rundfahrt", true, 0, 67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At a width of 70 the middle is 35. Ink may use columns 1 to 68, which keeps one column
        // free on each side, and right-aligned text has to end between 64 and 67. Captions that
        // are too long must keep to the same limits.
        button_->resize(70, 22);
        button_->SetBitmaps(kFlatGrey, kFlatGrey, kFlatGrey, kFlatGrey, 0, DrawStretch, 0, 0, 0);
        button_->setText(c.caption);
        button_->SetCaptionRightAligned(c.rightAligned);
        const QRect ink = MatchingBounds(Rendered(*button_), IsDark);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), 1);
        EXPECT_LE(ink.right(), 68);
        if (c.centre != 0) {
            EXPECT_NEAR(ink.center().x(), c.centre, 2);
        }
        if (c.right != 0) {
            EXPECT_LE(ink.right(), c.right);
            EXPECT_GE(ink.right(), c.right - 3);
        }
        // (22 - 13) / 2 is 4 in whole numbers, so no ink may appear above row 4.
        EXPECT_GE(ink.top(), (22 - 13) / 2);
    }
}

TEST_F(SkinButtonTest, DisabledCaptionIsEmbossed) {
    button_->SetBitmaps(kFlatGrey, kFlatGrey, kFlatGrey, kFlatGrey, 0, DrawStretch, 0, 0, 0);
    button_->setText("IIII");
    button_->setEnabled(false);
    const QImage picture = Rendered(*button_);
    const QImage face = LoadBitmapResource(kFlatGrey);
    // Bounds of the pixels that differ from the face by more than 20 grey levels, brighter for +1,
    // darker for -1. With a face level of 170, a pixel of 145 gives -25 * -1 = 25 and counts as
    // darker. The outermost pixels are left out.
    auto differs = [&](int by) {
        QRect bounds;
        for (int y = 1; y < 21; ++y)
            for (int x = 1; x < 57; ++x)
                if ((qGray(Pixel(picture, x, y)) - qGray(Pixel(face, x, y))) * by > 20)
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    };
    // A highlight copy one pixel down and right, the grey text over it.
    const QRect light = differs(+1);
    const QRect grey = differs(-1);
    ASSERT_FALSE(light.isEmpty());
    ASSERT_FALSE(grey.isEmpty());
    // The bottom-right corners are compared because the grey text covers parts of the highlight,
    // but cannot reach its last row and column, which lie one pixel further out.
    EXPECT_EQ(light.bottomRight(), grey.bottomRight() + QPoint(1, 1));
}

TEST_F(SkinButtonTest, DrawModesStretchCopyUnscaledOrTileAndOutOfRangeModesAreClamped) {
    // Larger than the arrow and no multiple of its size, so tiles are cut off at the right and
    // bottom: column 24 shows image column 24 % 11 = 2.
    button_->resize(25, 15);
    const QImage arrow = LoadBitmapResource(kArrow);
    struct Case {
        int mode;
        const char* debugText;
        std::function<QRgb(int x, int y)> expected;
    };
    // Mode 0 copies unscaled, 1 stretches and 2 tiles. -3 is raised to 0 and 7 lowered to 2.
    // 0x10000 comes out as 0, where a plain clamp would give 2: it behaves as if only its low 16
    // bits, which are zero, counted.
    const Case cases[] = {
        {1, "1", [&](int x, int y) { return Pixel(arrow.scaled(25, 15), x, y); }},
        {-3, "0", [&](int x, int y) { return x < 11 && y < 11 ? Pixel(arrow, x, y) : qRgb(255, 255, 255); }},
        {7, "2", [&](int x, int y) { return Pixel(arrow, x % 11, y % 11); }},
        {0x10000, "0",
         [&](int x, int y) { return x < 11 && y < 11 ? Pixel(arrow, x, y) : qRgb(255, 255, 255); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        button_->SetBitmaps(kArrow, kArrow, kArrow, kArrow, 0, c.mode, 0, 0, 0);
        // Has to exist before the rendering, because painting the button writes out the mode as it
        // stands after clamping.
        DebugCapture debug;
        const QImage picture = Rendered(*button_);
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 25; ++x)
                ASSERT_EQ(Pixel(picture, x, y), c.expected(x, y)) << x << "," << y;
        ASSERT_FALSE(debug.Texts().empty());
        EXPECT_EQ(debug.Texts().front(), c.debugText);
    }
}

TEST_F(SkinButtonTest, MaskKeepsTheBackgroundWhereWhiteAndTheFaceWhereBlack) {
    // Any image serves as mask: the composition is (background ^ face) & mask ^ face, bit by bit.
    constexpr uint32_t kFace = 1012;
    constexpr uint32_t kMask = 1024;  // the play glyph: dark triangle on a light face
    // At this size stretching leaves the images as they are, so pixels can be compared one to one.
    button_->resize(22, 22);
    button_->SetBitmaps(kFace, kFace, kFace, kFace, kMask, DrawStretch, 0, 0, 0);
    const QImage picture = Rendered(*button_);
    const QImage face = LoadBitmapResource(kFace);
    const QImage mask = LoadBitmapResource(kMask);
    const QRgb background = 0xFFFFFF;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x) {
            const QRgb f = Pixel(face, x, y) & 0xFFFFFF;
            const QRgb m = Pixel(mask, x, y) & 0xFFFFFF;
            // Where the mask is all ones, the two XORs with the face cancel out and the background
            // remains; where it is zero, the face remains. Mixed bits take from both: for one
            // channel, background FF, face C0 and mask 0F give 3F, then 0F, then CF.
            ASSERT_EQ(Pixel(picture, x, y) & 0xFFFFFF, (((background ^ f) & m) ^ f)) << x << "," << y;
        }
}

TEST_F(SkinButtonTest, FocusRectangleOnlyWithAPositiveInset) {
    button_->SetBitmaps(kFlatGrey, kFlatGrey, kFlatGrey, kFlatGrey, 0, DrawStretch, 0, 0, 0);
    Focus();
    const QRgb grey = Pixel(LoadBitmapResource(kFlatGrey), 0, 0);
    // Counts the pixels of a row that differ from the plain face. The button has no caption here,
    // so they can come only from the focus rectangle.
    auto dotsOnRow = [&](int row) {
        const QImage picture = Rendered(*button_);
        int dots = 0;
        for (int x = 0; x < 58; ++x)
            dots += Pixel(picture, x, row) != grey ? 1 : 0;
        return dots;
    };
    for (int inset : {0, -2}) {
        SCOPED_TRACE(inset);
        button_->SetBitmaps(kFlatGrey, kFlatGrey, kFlatGrey, kFlatGrey, 0, DrawStretch, 0, 0, inset);
        EXPECT_EQ(dotsOnRow(3), 0);
    }
    button_->SetBitmaps(kFlatGrey, kFlatGrey, kFlatGrey, kFlatGrey, 0, DrawStretch, 0, 0, 3);
    const int dots = dotsOnRow(3);  // every other pixel from x = 3 to 54
    // An inset of 3 on both sides leaves 58 - 6 = 52 columns, and half of them are dots.
    EXPECT_EQ(dots, 26);
    EXPECT_EQ(dotsOnRow(2), 0);
}

TEST_F(SkinButtonTest, PushedFaceFollowsThePointerAndAReleaseOutsideIsNoClick) {
    button_->setFocusPolicy(Qt::NoFocus);  // a focused button would show its pressed face throughout
    button_->SetBitmaps(kNormal, kPressed, kHover, kDisabled, 0, DrawStretch, 0, 0, 0);
    QSignalSpy clicks(button_, &QAbstractButton::clicked);
    const QPoint inside(20, 10);
    // Beyond the button's 58 columns, but still within the window, which is 200 wide.
    const QPoint outside(80, 10);

    QTest::mousePress(button_, Qt::LeftButton, {}, inside);
    EXPECT_EQ(FacePixel(), ImagePixel(kPressed));
    QTest::mouseMove(button_, outside);
    EXPECT_EQ(FacePixel(), ImagePixel(kNormal));
    QTest::mouseMove(button_, inside);
    EXPECT_EQ(FacePixel(), ImagePixel(kPressed));
    QTest::mouseMove(button_, outside);
    EXPECT_EQ(FacePixel(), ImagePixel(kNormal));
    QTest::mouseRelease(button_, Qt::LeftButton, {}, outside);
    EXPECT_EQ(clicks.count(), 0);

    // Leaving the button in between does not spoil the click: what counts is where the pointer is
    // on release.
    QTest::mousePress(button_, Qt::LeftButton, {}, inside);
    QTest::mouseMove(button_, outside);
    QTest::mouseMove(button_, inside);
    QTest::mouseRelease(button_, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SkinButtonTest, DoubleClickIsTwoClicks) {
    QSignalSpy clicks(button_, &QAbstractButton::clicked);
    const QPoint inside(20, 10);
    // The order a double click arrives in: press, release, double-click, release.
    QTest::mousePress(button_, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(button_, Qt::LeftButton, {}, inside);
    // Takes the place of the second press. If the button ignored it, the release that follows
    // would have no press to complete, and just one click would be counted.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(inside),
                            button_->mapToGlobal(QPointF(inside)), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(button_, &doubleClick);
    QTest::mouseRelease(button_, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks.count(), 2);

    // Through the window, as the platform delivers it: the second press also comes as a double click.
    clicks.clear();
    // The position is in window coordinates: (20, 10) in the button becomes (30, 20).
    QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, button_->mapTo(window_.get(), inside));
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(SkinButtonTest, CursorAndTooltip) {
    EXPECT_TRUE(button_->SetCursorResource(1031));
    EXPECT_EQ(button_->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(button_->cursor().hotSpot(), QPoint(5, 0));

    // A zero cursor id in SetBitmaps keeps the cursor; SetCursorResource(0) drops it.
    button_->SetBitmaps(kNormal, kPressed, kHover, kDisabled, 0, DrawStretch, 0, 0, 0);
    EXPECT_EQ(button_->cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(button_->SetCursorResource(1006));  // a bitmap, not a cursor
    // A failed load is not without effect: it also removes the cursor that was set before.
    EXPECT_FALSE(button_->testAttribute(Qt::WA_SetCursor));
    // Succeeds although no cursor is set afterwards, since zero asks for none.
    EXPECT_TRUE(button_->SetCursorResource(0));

    button_->SetTooltipText("Start");
    EXPECT_EQ(button_->toolTip(), "Start");
    button_->SetTooltipText("Stop");
    EXPECT_EQ(button_->toolTip(), "Stop");
}
