// The operator's panel through IKeloMira alone, the module loaded with dlopen into a plain window: the view
// box follows the camera, keys and the wheel steer it, the running tour is marked, every control says what
// it does, and showing the window again fetches nothing.
#include "CameraFixture.h"
#include "ModuleHostTest.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QElapsedTimer>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// How many pixels differ between two pictures of the canvas.
int Changed(const QImage& before, const QImage& after) {
    int changed = 0;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            changed += Pixel(before, x, y) != Pixel(after, x, y);
    return changed;
}

}  // namespace

class OperatorPanel : public ModuleHostTest<CameraFixture> {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        StartCamera(R"({"panorama": {"ready": true}, "speeds": {"pan": 90, "tilt": 90, "zoom": 20},
                        "tourSecondMs": 5000})");
        LoadModule();
        host_.resize(900, 300);
        host_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
        panel_ = create_(0);
        ASSERT_NE(panel_, nullptr);
        panel_->SetParentWindow(&host_);
        ASSERT_EQ(panel_->Login("127.0.0.1", Port(), "admin", kPassword, 0), 0);
        panel_->SetImageDirectory(images_.path().toLocal8Bit().constData());
        ASSERT_TRUE(panel_->Show(true));
        canvas_ = Child("kelomira::CImageCanvas");
        ASSERT_NE(canvas_, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(CanvasShowsAPanorama(), 5000);
    }

    void TearDown() override {
        if (panel_ != nullptr)
            release_(panel_);
        UnloadModule();
        CameraFixture::TearDown();
    }

    kelomira::camera::PtzPosition Now() { return Camera().Services()->PositionNow(); }

    IKeloMira* panel_ = nullptr;
    QWidget* canvas_ = nullptr;
};

// Nothing else changes on an idle canvas: what changes is the box, moving with the camera.
TEST_F(OperatorPanel, TheBoxFollowsAMoveMadeElsewhereWithinASecond) {
    // Settled first: the same picture twice, a follower's period apart. Waited for in a loop of its own: a
    // QTRY check evaluates its condition again after it holds, and this one compares with the last picture.
    QImage before = CanvasShown();
    QElapsedTimer settling;
    settling.start();
    for (bool same = false; !same;) {
        ASSERT_LT(settling.elapsed(), 8000) << "the idle canvas kept changing";
        QTest::qWait(600);
        const QImage now = CanvasShown();
        same = now.size() == before.size() && Changed(before, now) == 0;
        before = now;
    }
    const auto now = Now();
    ASSERT_TRUE(Camera().Services()->MoveTo({now.pan + 40, now.tilt, now.zoom}));
    // Read every 500 ms: within a second, and a loaded test machine is given a second more.
    QTRY_VERIFY_WITH_TIMEOUT(Changed(before, CanvasShown()) > 500, 2000);
}

TEST_F(OperatorPanel, ArrowsAndTheWheelSteerTheCameraFromTheCanvas) {
    Click(*canvas_, {5, 5});  // takes the keyboard; the camera goes to the corner
    QTRY_VERIFY_WITH_TIMEOUT(!Camera().Services()->StatusNow().moving, 3000);
    ASSERT_TRUE(canvas_->hasFocus());
    const auto start = Now();
    QTest::keyPress(canvas_, Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(Now().pan > start.pan + 3, 2000);
    QTest::keyRelease(canvas_, Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(!Camera().Services()->StatusNow().moving, 2000);

    const double zoom = Now().zoom;
    QWheelEvent notch(QPointF(100, 50), canvas_->mapToGlobal(QPointF(100, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas_, &notch);
    QTRY_VERIFY_WITH_TIMEOUT(Now().zoom > zoom + 0.2, 2000);
    QTest::keyClick(canvas_, Qt::Key_Minus);
    QTRY_VERIFY_WITH_TIMEOUT(Now().zoom < zoom + 0.1, 2000);
}

TEST_F(OperatorPanel, TheRunningTourIsMarkedAndEveryControlSaysWhatItDoes) {
    QAbstractButton* tours = nullptr;
    for (QAbstractButton* button : host_.findChildren<QAbstractButton*>())
        if (button->text() == "w_Auto-Tour" && button->isVisible())
            tours = button;
    ASSERT_NE(tours, nullptr);
    Click(*tours, {20, 10});
    ASSERT_EQ(Camera().Services()->StartTour(0), kelomira::camera::PtzModel::TourCommand::Done);
    // Tour 1's button, in the side panel: its corner turns red once the panel has read what runs.
    QAbstractButton* first = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (QAbstractButton* button : host_.findChildren<QAbstractButton*>())
                if (button->text() == "1" && button->isVisible())
                    first = button;
            if (first == nullptr)
                return false;
            const QImage shown = first->grab().toImage();
            return Pixel(shown, shown.width() - 2, 1) == qRgb(220, 40, 40);
        }(),
        1500);

    for (QWidget* control : host_.findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QAbstractButton*>(control) != nullptr ||
                               qobject_cast<QAbstractSlider*>(control) != nullptr;
        if (isControl && control->isVisible()) {
            EXPECT_FALSE(control->toolTip().isEmpty()) << control->metaObject()->className();
        }
    }
}

TEST_F(OperatorPanel, ShowingTheWindowAgainFetchesNothing) {
    // The camera logs a download once it has served it.
    QTRY_COMPARE_WITH_TIMEOUT(Camera().CountRequests("http.get"), 1u, 3000);
    const size_t downloads = Camera().CountRequests("http.get");
    host_.hide();
    host_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    QTest::qWait(300);
    EXPECT_EQ(Camera().CountRequests("http.get"), downloads);
}
