/*
 * Drives a CSkinSlider with simulated mouse, key and wheel input and checks its value, cursor,
 * painting and the messages it posts to its parent. The fixture places the slider in a MessageLog,
 * which receives posted messages as events and stores them. Such a message waits in Qt's event
 * queue until DeliveredMessages flushes it, so a test calls that after the input and before it
 * judges what the parent was told.
 */
#include "platform/PostedMessage.h"
#include "resources/ResourceLookup.h"
#include "toolkit/CSkinSlider.h"

#include "DebugCapture.h"
#include "PixelTools.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kelomira;

namespace {

// The slider's parent, recording the messages posted to it.
class MessageLog : public QWidget {
public:
    struct Message {
        unsigned message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<Message> messages;

protected:
    bool event(QEvent* event) override {
        // A posted message arrives as a CPostedMessage event. It is recorded and reported as
        // handled; other events go on to QWidget, which still has to show and paint the window.
        if (auto* posted = dynamic_cast<CPostedMessage*>(event)) {
            messages.push_back({posted->Message(), posted->WParam(), posted->LParam()});
            return true;
        }
        return QWidget::event(event);
    }
};

class SkinSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent_ = std::make_unique<MessageLog>();
        parent_->resize(200, 60);
        // The parent deletes the slider as its child, so this plain pointer is valid only as long
        // as parent_ is.
        slider_ = new CSkinSlider(parent_.get());
        slider_->setRange(0, 100);
        slider_->move(20, 10);
        // Whatever the style keeps beside the channel, make the channel itself 40 pixels wide.
        slider_->resize(100, 22);
        // Measured at width 100 and added to 40 below. This works because the part beside the
        // channel does not grow with the slider; the first test asserts the resulting 40.
        const int margin = slider_->width() - slider_->ChannelRect().width();
        slider_->resize(40 + margin, 22);
        parent_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent_.get()));
    }

    // Delivers what is queued for the parent, then hands over the log and empties it, so each call
    // returns only the messages since the one before.
    std::vector<MessageLog::Message> DeliveredMessages() {
        QCoreApplication::sendPostedEvents(parent_.get());
        auto messages = parent_->messages;
        parent_->messages.clear();
        return messages;
    }

    std::unique_ptr<MessageLog> parent_;
    CSkinSlider* slider_ = nullptr;
};

}  // namespace

TEST_F(SkinSliderTest, ReleaseSnapsToTheStopOfItsThirdAndTellsTheParent) {
    ASSERT_EQ(slider_->ChannelRect().width(), 40);  // thirds of 13 pixels
    struct Case {
        int pressX;
        int releaseX;
        int stop;
        int position;
    };
    // With 40 / 3 = 13, a release at 12 gives stop 1, at 13 and 26 stop 2, at 27 stop 3: pixel 26
    // still belongs to the middle. The press does not count, as 5 to 30 ends at stop 3.
    const Case cases[] = {
        {12, 12, 1, 0},  {13, 13, 2, 50},   {26, 26, 2, 50}, {27, 27, 3, 100},
        {20, -15, 1, 0}, {20, 500, 3, 100}, {5, 30, 3, 100},  // dragged, and released beyond either end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.releaseX);
        // Start from a value other than the expected one, so that the check cannot pass on a
        // slider that never moved.
        slider_->setValue(c.position == 50 ? 0 : 50);
        DebugCapture debug;
        QTest::mousePress(slider_, Qt::LeftButton, {}, QPoint(c.pressX, 11));
        if (c.releaseX != c.pressX)
            QTest::mouseMove(slider_, QPoint(c.releaseX, 11));
        QTest::mouseRelease(slider_, Qt::LeftButton, {}, QPoint(c.releaseX, 11));

        EXPECT_EQ(slider_->value(), c.position);
        const auto messages = DeliveredMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, UM_SIZE_MODE);
        EXPECT_EQ(messages[0].wParam, static_cast<uintptr_t>(c.stop));
        EXPECT_EQ(messages[0].lParam, 0);
        EXPECT_EQ(debug.Texts(), std::vector<std::string>{" " + std::to_string(c.releaseX) + " 40\n"});
    }
}

TEST_F(SkinSliderTest, MessageIsPostedNotSent) {
    QTest::mousePress(slider_, Qt::LeftButton, {}, QPoint(30, 11));
    QTest::mouseRelease(slider_, Qt::LeftButton, {}, QPoint(30, 11));
    // A sent message would already be in the log here; a posted one appears only after the queue
    // is flushed.
    EXPECT_TRUE(parent_->messages.empty());
    EXPECT_EQ(DeliveredMessages().size(), 1u);
}

TEST_F(SkinSliderTest, HandCursorOnlyWhileTheButtonIsHeld) {
    // Qt sets this attribute when a widget gets a cursor of its own and clears it on unsetCursor,
    // so false means the parent's cursor applies.
    EXPECT_FALSE(slider_->testAttribute(Qt::WA_SetCursor));
    QTest::mousePress(slider_, Qt::LeftButton, {}, QPoint(20, 11));
    EXPECT_EQ(slider_->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(slider_->cursor().hotSpot(), QPoint(5, 0));
    QTest::mouseRelease(slider_, Qt::LeftButton, {}, QPoint(20, 11));
    EXPECT_FALSE(slider_->testAttribute(Qt::WA_SetCursor));
}

TEST_F(SkinSliderTest, KeyboardAndWheelMoveWithoutSnappingOrPosting) {
    slider_->setValue(50);
    slider_->setFocus();
    DebugCapture debug;
    QTest::keyClick(slider_, Qt::Key_Right);
    EXPECT_EQ(slider_->value(), 51);

    const QPointF at(20, 11);
    // An angle delta of 120 is one notch of an ordinary wheel.
    QWheelEvent wheel(at, slider_->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider_, &wheel);
    EXPECT_NE(slider_->value(), 51);
    // The stops are 0, 50 and 100, so a remainder shows that the value did not snap to one of
    // them.
    EXPECT_NE(slider_->value() % 50, 0);

    EXPECT_TRUE(DeliveredMessages().empty());
    EXPECT_TRUE(debug.Texts().empty());
}

TEST_F(SkinSliderTest, PaintsTheTrackStretchedAndTheThumbOverIt) {
    slider_->resize(110, 44);  // twice the track image
    const QImage track = LoadBitmapResource(1021).scaled(110, 44);
    const QRgb pillBorder = qRgb(0x56, 0x56, 0x56);
    for (const int value : {0, 50, 100}) {
        SCOPED_TRACE(value);
        slider_->setValue(value);
        const QRect handle = slider_->ThumbRect();
        const QImage picture = Rendered(*slider_);
        // Down the thumb's middle: the pill's border above and below its light face.
        int border = 0;
        for (int y = handle.top(); y <= handle.bottom(); ++y)
            border += Pixel(picture, handle.center().x(), y) == pillBorder ? 1 : 0;
        EXPECT_GE(border, 2);
        EXPECT_GT(qGray(Pixel(picture, handle.center().x(), handle.center().y())), 0xC0);
        // Away from the thumb the track shows, stretched over the whole slider.
        const int x = value == 0 ? 105 : 2;
        // Column 105 is compared while the thumb stands at the left end, column 2 while it stands
        // in the middle or at the right.
        for (int y = 0; y < 44; ++y)
            ASSERT_EQ(Pixel(picture, x, y), Pixel(track, x, y)) << y;
    }
}
