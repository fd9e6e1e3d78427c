// An ONVIF camera's video in the viewer: the stream its GetStreamUri names, through its bridge, played with
// the camera's own account.
#include "CameraServer.h"
#include "CameraTab.h"
#include "LivePicturePane.h"
#include "MainWindow.h"
#include "ModuleLibrary.h"
#include "Morvane.h"
#include "SessionWorker.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kelomira::viewer;

namespace {

constexpr char kFaceSecret[] = "the streaming face's secret";

// The window is given only the device service address and the account. The RTSP port was picked at
// start and is never handed over, so a pane with the right stream URL must have got it from the
// camera.
TEST(OnvifVideo, PlaysTheStreamTheCamerasGetStreamUriNamesWithTheCamerasAccount) {
    QTemporaryDir home;
    // The names and the settings path are set before the window is made, so that settings opened
    // under them land in the temporary directory and not in the user's own.
    QCoreApplication::setOrganizationName("KeloMira");
    QCoreApplication::setApplicationName("kelomira-viewer-onvif-video-test");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    CLIENT_Init();
    CModuleLibrary module;
    QString problem;
    ASSERT_TRUE(module.Load({KELOMIRA_LIB_DIR "/libKeloMira.so"}, &problem)) << problem.toStdString();
    kelomira::camera::CameraOptions options;
    options.password = kFaceSecret;
    options.keyIterations = 10000;
    options.onvifPort = 0;
    options.rtspPort = 0;
    options.scenarioText = R"({"stream": {"width": 320, "height": 180, "rate": 8}})";
    kelomira::camera::CameraServer face(options);
    std::string error;
    ASSERT_TRUE(face.Start(&error)) << error;

    // The worker and window are declared after the camera, the module and the directory, and so
    // are destroyed before them.
    CSessionWorker worker;
    CMainWindow window(module, worker, home.filePath("images"), TextLanguage::English);
    window.resize(900, 600);
    window.show();
    QByteArray password(kFaceSecret);
    window.OpenOnvifCamera(
        {QString("http://127.0.0.1:%1/onvif/device_service").arg(face.OnvifPort()), "admin", {}}, password,
        false);
    QTRY_VERIFY_WITH_TIMEOUT(window.Cameras().size() == 1, 15000);
    CLivePicturePane* pane = window.Cameras()[0]->LivePicture();
    // The tab can exist before its video runs, so this is a second wait with its own time limit;
    // the checks below need a frame.
    QTRY_VERIFY_WITH_TIMEOUT(pane->IsPlayingVideo(), 15000);
    EXPECT_EQ(pane->Stream(), QString("rtsp://127.0.0.1:%1/stream").arg(face.RtspPort()));
    EXPECT_EQ(pane->Picture().size(), QSize(320, 180));
    EXPECT_EQ(pane->VideoProblem(), StreamProblem::None);
}

}  // namespace
