/*
 * Runs a panel end to end against the test camera: download the panorama, draw it with the view
 * box, click, and follow the camera to its new position. The controller writes the image file that
 * the view has selected, the position panel supplies the box in canvas pixels, and the mouse click
 * becomes a ptz.moveAbsolutely request. The expected pan is worked out with RescaleRect and
 * compared with the position the camera itself reports.
 */
#include "DeviceFixture.h"
#include "Morvane.h"
#include "PixelTools.h"
#include "canvas/ImageCanvas.h"
#include "device/ServiceRegistry.h"
#include "generation/CoordinateMapping.h"
#include "generation/GenerateController.h"
#include "position/PtzPositionDlg.h"
#include "view/KeloMiraDlg.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QWindow>
#include <nlohmann/json.hpp>

#include <filesystem>

using namespace kelomira;
namespace fs = std::filesystem;

namespace {

constexpr QRgb kFlatGrey = 0xFF7D8680;  // RGB(125, 134, 128): the canvas without a panorama

// Green has to lead red by more than 5, and red has to lead blue by more than 10. The flat
// background (125, 134, 128) passes the first test but fails the second, so it is not taken for
// the box.
bool IsViewBoxGreen(QRgb p) {
    return qGreen(p) > qRed(p) + 5 && qBlue(p) + 10 < qRed(p);
}

// The camera's position as it reports it.
nlohmann::json CameraPosition(int loginHandle, uint32_t ptzId) {
    const std::string request =
        R"({"object":)" + std::to_string(ptzId) + R"(,"method":"ptz.getStatus","params":null})";
    char reply[4096];
    // A failed request yields a null json, which the caller tells apart with is_object.
    if (CLIENT_SyncRequest(loginHandle, request.c_str(), reply, sizeof reply) == 0)
        return nullptr;
    return nlohmann::json::parse(reply)["params"]["status"];
}

using RetrievedPanorama = DeviceFixture;

// The whole path of a panel: the real camera's panorama is downloaded into the view's file, the canvas shows
// it with the camera's field of view, and a click on the canvas sends the camera there.
TEST_F(RetrievedPanorama, IsShownWithTheViewBoxAndAClickMovesTheCamera) {
    // The panorama is ready from the start, and the speeds have to be high enough for the move to
    // end within the polling below, 200 rounds of 10 ms.
    RestartCamera(R"({"panorama": {"ready": true}, "speeds": {"pan": 3600, "tilt": 3600, "zoom": 600}})");
    // The process id keeps parallel runs apart; the removal after it clears what an earlier
    // process with the same id may have left.
    const fs::path directory = fs::temp_directory_path() / ("kelomira-e2e-" + std::to_string(getpid()));
    fs::remove_all(directory);
    CKeloMiraDlg view;
    view.SetImageFiles((directory / "127.0.0.1_kelomira.jpg").string(),
                       (directory / "127.0.0.1_scale_kelomira.jpg").string());
    view.OnInitDialog();
    view.SelectImageFile(view.FullImagePath());
    CGenerateController controller(&view);
    controller.SetLoginHandle(loginHandle_);
    controller.RetrieveImage("127.0.0.1:" + std::to_string(Port()), view.FullImagePath());
    // The macro runs the event loop while it waits, so the retrieval can go on, for up to ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!controller.IsRetrieving(), 10000);
    ASSERT_TRUE(view.Canvas()->IsImageReady());

    CPtzPositionDlg& panel = *view.PtzPositionPanel();
    panel.SetLoginHandle(loginHandle_);
    panel.SetActive(true);
    const Rect box = panel.ViewBox();
    ASSERT_LT(box.left, box.right);

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const int midX = (box.left + box.right) / 2;
    const int edgeY = box.top;  // the outline of the box
    // The null check comes first, so no pixel is read before the canvas has drawn a picture.
    QTRY_VERIFY_WITH_TIMEOUT(
        !view.Canvas()->Picture().isNull() && IsViewBoxGreen(Pixel(view.Canvas()->Picture(), midX, edgeY)),
        5000);
    const QImage picture = view.Canvas()->Picture();
    // Samples every seventh pixel of a row near the bottom. More than ten hits need a picture at
    // least 71 pixels wide.
    int panoramaPixels = 0;
    for (int x = 0; x < picture.width(); x += 7)
        panoramaPixels += Pixel(picture, x, picture.height() - 3) != kFlatGrey;
    EXPECT_GT(panoramaPixels, 10) << "the downloaded panorama is shown, not the flat background";

    const QPoint target(300, 60);
    // The click goes to the window, so the canvas offset is added to the target. This holds as
    // long as the canvas is a direct child of the view.
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, view.Canvas()->pos() + target);
    // Checked without waiting: the request has to go out while the click is being handled.
    ASSERT_EQ(Camera().CountRequests("ptz.moveAbsolutely"), 1u);

    // The camera travels to the position of the box centred on the click.
    const Rect canvas{0, 0, view.Canvas()->width(), view.Canvas()->height()};
    const int halfWidth = (box.right - box.left) / 2;
    const Rect clicked = RescaleRect(
        PanoramaRect, {target.x() - halfWidth, box.top, target.x() + halfWidth, box.bottom}, canvas);
    // 4800 panorama units make a full turn, so a centre at 3600 means a pan of 270 degrees.
    const double expectedPan = (clicked.left + clicked.right) / 2.0 * 360.0 / 4800.0;
    nlohmann::json status;
    for (int i = 0; i < 200; ++i) {
        status = CameraPosition(loginHandle_, CServiceRegistry::Instance().GetPtzId());
        if (status.is_object() && status["MoveStatus"] == "Idle")
            break;
        QTest::qWait(10);
    }
    ASSERT_TRUE(status.is_object());
    EXPECT_EQ(status["MoveStatus"], "Idle");
    // The tolerance covers the rounding to whole pixels; on a canvas 400 pixels wide, one pixel is
    // 0.9 degrees.
    EXPECT_NEAR(status["Position"][0].get<double>(), expectedPan, 2.0);
    fs::remove_all(directory);
}

}  // namespace
