// Direct control from the canvas through the view, against the simulated camera: keys and the wheel move
// it, the canvas shows that it has the keyboard, and a camera without continuous moves is told of once.
#include "canvas/ImageCanvas.h"
#include "position/DirectControl.h"
#include "position/PtzPositionDlg.h"
#include "view/KeloMiraDlg.h"
#include "view/ViewControls.h"

#include "DeviceFixture.h"
#include "PixelTools.h"
#include "ReadyView.h"
#include "ViewTestFiles.h"

#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

using namespace kelomira;
using nlohmann::json;

namespace {

class DirectControlTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        UseCamera(R"({"speeds": {"pan": 180, "tilt": 90, "zoom": 20}})");
    }

    // The view and its threads go before the fixture unloads the codec they read replies with.
    void TearDown() override {
        view_.reset();
        DeviceFixture::TearDown();
    }

    void UseCamera(const std::string& scenario) {
        view_.reset();
        RestartCamera(scenario);
        view_ = std::make_unique<CKeloMiraDlg>();
        MakeReadyView(*view_, panorama_, files_.Path("camera_scale_kelomira.jpg"));
        view_->AttachDevice("127.0.0.1", Port(), loginHandle_);
        view_->SetMode(ModePosition);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        canvas_ = view_->Canvas();
    }

    camera::PtzPosition Now() { return Camera().Services()->PositionNow(); }

    ImageDirectory files_;
    std::string panorama_ = files_.Write("camera_kelomira.jpg", 480, 120, Qt::gray);
    std::unique_ptr<CKeloMiraDlg> view_;
    CImageCanvas* canvas_ = nullptr;
};

TEST_F(DirectControlTest, TheCanvasTakesTheKeyboardOnAClickAndShowsIt) {
    QTRY_VERIFY_WITH_TIMEOUT(!canvas_->Picture().isNull(), 3000);
    const QImage before = canvas_->grab().toImage();
    QTest::mouseClick(canvas_, Qt::LeftButton, {}, QPoint(200, 60));
    EXPECT_TRUE(canvas_->hasFocus());
    const QImage focused = canvas_->grab().toImage();
    EXPECT_NE(Pixel(focused, 0, 60), Pixel(before, 0, 60)) << "a frame at the edge";
    EXPECT_EQ(Pixel(focused, 100, 100), Pixel(before, 100, 100)) << "and nothing inside";
}

// Held, an arrow turns the camera; released, it stands. Up looks higher (a lower tilt), Shift is faster,
// Escape stops whatever the keys hold.
TEST_F(DirectControlTest, ArrowsTurnTheCameraWhileHeldAndEscapeStopsIt) {
    canvas_->setFocus();
    const camera::PtzPosition start = Now();
    QTest::keyPress(canvas_, Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(Now().pan > start.pan + 2, 2000);
    QTest::keyRelease(canvas_, Qt::Key_Right);
    QTRY_COMPARE_WITH_TIMEOUT(Camera().CountRequests("ptz.stop"), 1u, 2000);
    const double stopped = Now().pan;
    QTest::qWait(300);
    EXPECT_EQ(Now().pan, stopped) << "it stands after the release";
    EXPECT_EQ(LastParams("ptz.moveContinuously")["speed"], json({CDirectControl::kPanSpeed, 0.0, 0.0}));

    QTest::keyPress(canvas_, Qt::Key_Up, Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(Now().tilt < start.tilt - 2, 2000);
    EXPECT_EQ(LastParams("ptz.moveContinuously")["speed"],
              json({0.0, -CDirectControl::kTiltSpeed * CDirectControl::kFastFactor, 0.0}));
    QTest::keyPress(canvas_, Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(Camera().CountRequests("ptz.stop"), 2u, 2000);
    const double tilt = Now().tilt;
    QTest::qWait(300);
    EXPECT_EQ(Now().tilt, tilt);
}

// A key held longer than the camera's own time-out keeps it turning: the move is sent again meanwhile.
TEST_F(DirectControlTest, AHeldKeyKeepsTheMoveAlivePastTheCamerasOwnTimeOut) {
    canvas_->setFocus();
    QTest::keyPress(canvas_, Qt::Key_Left);
    QTest::qWait(CDirectControl::kMoveTimeoutMs + 400);
    EXPECT_GE(Camera().CountRequests("ptz.moveContinuously"), 2u) << "sent again while held";
    EXPECT_TRUE(Camera().Services()->StatusNow().moving) << "still turning past the first time-out";
    QTest::keyRelease(canvas_, Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(!Camera().Services()->StatusNow().moving, 2000);
}

TEST_F(DirectControlTest, PlusMinusAndTheWheelZoomAStepWithinTheLimits) {
    canvas_->setFocus();
    view_->PtzPositionPanel()->SetActive(true);
    const double zoom = Now().zoom;
    QTest::keyClick(canvas_, Qt::Key_Plus);
    QTRY_VERIFY_WITH_TIMEOUT(Now().zoom > zoom + 0.2 && !Camera().Services()->StatusNow().moving, 2000);
    const double zoomed = Now().zoom;
    QTest::keyClick(canvas_, Qt::Key_Minus, Qt::KeypadModifier);
    QTRY_VERIFY_WITH_TIMEOUT(Now().zoom < zoomed - 0.2 && !Camera().Services()->StatusNow().moving, 2000);

    // At the widest already, a step out stays at zoom 1.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(canvas_, Qt::Key_Minus);
        QTest::qWait(CDirectControl::kZoomStepMs + 50);
    }
    EXPECT_DOUBLE_EQ(Now().zoom, 1.0);

    const double wide = Now().zoom;
    QWheelEvent notch(QPointF(200, 60), canvas_->mapToGlobal(QPointF(200, 60)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas_, &notch);
    QTRY_VERIFY_WITH_TIMEOUT(Now().zoom > wide + 0.2, 2000);
}

// A camera that does not know continuous moves (an older one, a bridge): the panel says so once on the
// canvas, and everything else works.
TEST_F(DirectControlTest, ACameraWithoutContinuousMovesIsToldOfOnce) {
    UseCamera(
        R"({"faults": {"ptz.moveContinuously": {"error": {"code": 268959743, "message": "Unknown method"}}}})");
    canvas_->setFocus();
    QTest::keyPress(canvas_, Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(!canvas_->Notice().empty(), 2000);
    EXPECT_EQ(canvas_->Notice(), "This camera cannot be steered from the keyboard or the wheel");
    QTest::keyRelease(canvas_, Qt::Key_Right);
    canvas_->ShowNotice("");
    QTest::keyClick(canvas_, Qt::Key_Plus);
    QTest::qWait(300);
    EXPECT_TRUE(canvas_->Notice().empty()) << "once";
}

}  // namespace
