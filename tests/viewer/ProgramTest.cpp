// kelomira-viewer as a program on Qt's offscreen platform: its help, its screenshot of the built-in camera's
// panel, and bad input that it names and survives.
#include "ScreenPixels.h"
#include "ViewerProcess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

using namespace viewer_test;

namespace {

// A file's content once it has some, or nothing after timeoutMs.
QByteArray ReadWhenWritten(const QString& path, int timeoutMs) {
    for (int waited = 0;; waited += 50) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() > 0)
            return file.readAll();
        if (waited >= timeoutMs)
            return QByteArray();
        QThread::msleep(50);
    }
}

// A password file of one line, readable as permissions say.
void WritePasswordFile(const QString& path, const QByteArray& password, QFile::Permissions permissions) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(password + "\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

// The simulator as a program: under ThreadSanitizer a test process with threads of its own cannot start the
// viewer. The port it wrote to portFile, or nothing when it did not start.
QByteArray StartCameraProgram(QProcess& camera, const QStringList& arguments, const QString& portFile) {
    camera.start(KELOMIRA_BIN_DIR "/kelomira-camera", arguments);
    if (!camera.waitForStarted(5000))
        return QByteArray();
    return ReadWhenWritten(portFile, 10000).trimmed();
}

// Help, version and a mistyped option are answered before any window exists, so on a machine without a
// display too.
QByteArray ReadWhole(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ViewerProgram, HelpVersionAndBadOptionsNeedNoDisplay) {
    ViewerProcess viewer("offscreen");
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        viewer.Unset(name);
    const Finished help = viewer.Run({"--help"});
    ASSERT_TRUE(help.inTime);
    EXPECT_EQ(help.exitCode, 0) << help.errors.toStdString();
    EXPECT_TRUE(help.output.startsWith("Usage: " KELOMIRA_BIN_DIR "/kelomira-viewer [options]"))
        << help.output.toStdString();
    for (const char* option :
         {"--camera <HOST:PORT>", "--built-in-cameras <N>", "--user <NAME>", "--password-file <FILE>",
          "--image-dir <DIR>", "--snapshot-url <URL>", "--lang <en|de|keys>", "--live-rate <N>",
          "--screenshot <FILE>", "--after <MS>", "--request-log <F>", "--onvif <URL>", "--onvif-user <NAME>",
          "--onvif-password-file <FILE>", "--onvif-settings <FILE>", "--help", "--version",
          "IPv6 address goes in"})
        EXPECT_TRUE(help.output.contains(option)) << option << "\n" << help.output.toStdString();
    EXPECT_FALSE(help.output.contains("--camera-scenario")) << "a test's option stays out of the help";
    EXPECT_FALSE(help.output.contains("-platform") || help.output.contains("-reverse"))
        << "nor do Qt's options";

    const Finished version = viewer.Run({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.errors.toStdString();
    EXPECT_EQ(version.output.trimmed(), "kelomira-viewer " KELOMIRA_VERSION);

    const Finished bad = viewer.Run({"--colour", "red"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.output.isEmpty());
    EXPECT_EQ(bad.errors.trimmed(), "kelomira-viewer: Unknown option 'colour'.\nSee kelomira-viewer --help.");
}

TEST(ViewerProgram, ScreenshotShowsTheBuiltInCamerasPanoramaWithTheViewBox) {
    ViewerProcess viewer("offscreen");
    const QString shot = viewer.Home("shot.png");
    const QString images = viewer.Home("images");
    const QString requests = viewer.Home("requests.log");
    // The panel retrieves its panorama after the log-in, off its thread; a sanitizer's build takes a while.
    const Finished run = viewer.Run(
        {"--screenshot", shot, "--after", "2500", "--image-dir", images, "--request-log", requests});
    ASSERT_TRUE(run.inTime);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    const QRect frame = PanelFrameIn(picture);
    ASSERT_EQ(frame.size(), QSize(526, 143)) << "the compact panel in its tab";
    const PanelPlaces places = PlacesInFrame(frame);
    const QRect box = ViewBoxIn(picture, places.canvas);
    ASSERT_FALSE(box.isEmpty()) << "no view box on the canvas";
    // The camera starts at pan 180, tilt 30: the middle of the panorama.
    EXPECT_NEAR(box.center().x(), places.canvas.center().x(), 4);
    EXPECT_NEAR(box.center().y() - places.canvas.top(), places.canvas.height() * 0.5, 4);
    const QImage panorama(FindPanorama(images));
    ASSERT_FALSE(panorama.isNull()) << "the panorama was downloaded into the image directory";
    EXPECT_LT(MeanDifference(picture, places.canvas, panorama, box), 12) << "the canvas shows the panorama";

    // In the room the panel leaves, as large as it holds, the live picture: what the camera sees at pan
    // 180, tilt 30, zoom 1, which is the view box's part of the panorama.
    const QRect live = LivePictureFrameIn(picture);
    ASSERT_FALSE(live.isEmpty()) << "no live picture on the screenshot";
    EXPECT_FALSE(live.intersects(frame));
    EXPECT_TRUE(live.top() == frame.top() || live.left() == frame.left()) << "lined up with the panel";
    EXPECT_GT(live.height(), frame.height()) << "not held to the panel's height";
    const QRect seen(panorama.width() * 2000 / 4800, panorama.height() * 375 / 1200, panorama.width() / 6,
                     panorama.height() * 450 / 1200);
    const QRect caption(live.topLeft(), QSize(live.width() / 2, live.height() / 4));
    EXPECT_LT(MeanDifference(picture, live.adjusted(1, 1, -1, -1), panorama.copy(seen), caption), 12)
        << "the live picture shows the camera's view";

    QFile log(requests);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("\"method\":\"login\""));
    EXPECT_TRUE(logged.contains("\"method\":\"logout\"")) << "the viewer logs out as it quits";
}

// Long enough for the panorama to come down after the log-in, which takes a sanitizer's build a while.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr const char* kPanoramaDownloadMs = "1500";
#else
constexpr const char* kPanoramaDownloadMs = "800";
#endif

// The built-in camera gets a new port each run and reports the serial number every built-in camera does: its
// panoramas still go to one folder, the same every run.
TEST(ViewerProgram, TheBuiltInCameraKeepsOnePanoramaFolderFromRunToRun) {
    ViewerProcess viewer("offscreen");
    const QString images = viewer.Home("images");
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const Finished finished = viewer.Run(
            {"--image-dir", images, "--screenshot", viewer.Home("shot.png"), "--after", kPanoramaDownloadMs});
        ASSERT_TRUE(finished.inTime);
        ASSERT_EQ(finished.exitCode, 0) << finished.errors.toStdString();
        EXPECT_EQ(QDir(images).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(' '), "built-in_1");
        EXPECT_TRUE(QFile::exists(images + "/built-in_1/127.0.0.1_kelomira.jpg"));
    }
}

TEST(ViewerProgram, TheCamerasOpenAtTheEndReopenAtTheNextStartInPlaceOfTheBuiltInCamera) {
    ViewerProcess viewer("offscreen");
    const QString settings = viewer.Home("config/KeloMira/kelomira-viewer.conf");
    // Nothing answers on port 1: the tab waits for a password, which is all the run needs.
    const Finished first = viewer.Run({"--camera", "127.0.0.1:1", "--user", "operator", "--screenshot",
                                       viewer.Home("shot.png"), "--after", "0"});
    ASSERT_TRUE(first.inTime);
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    const QByteArray saved = ReadWhole(settings);
    EXPECT_TRUE(saved.contains("openCameras")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("port=1")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("password")) << "never a password";

    const QString requests = viewer.Home("requests.log");
    const Finished second = viewer.Run({"--screenshot", viewer.Home("shot.png"), "--after", "300",
                                        "--image-dir", viewer.Home("images"), "--request-log", requests});
    ASSERT_TRUE(second.inTime);
    ASSERT_EQ(second.exitCode, 0) << second.errors.toStdString();
    EXPECT_FALSE(QFile::exists(requests)) << "no built-in camera ran";
    EXPECT_TRUE(ReadWhole(settings).contains("port=1")) << "still open at the end";
}

// Whether the process catches the signal: its handler is in place.
bool Catches(qint64 pid, int number) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (number - 1)) & 1;
    return false;
}

// The end of a desktop session (SIGTERM) or Ctrl+C in a terminal (SIGINT) quits as the menu does: the
// viewer ends well and remembers the cameras it had open.
TEST(ViewerProgram, ASignalToQuitQuitsAsTheMenuDoes) {
    for (int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        ViewerProcess viewer("offscreen");
        viewer.Start({"--camera", "127.0.0.1:1", "--user", "operator"});
        for (int waited = 0; viewer.IsRunning() && !Catches(viewer.Pid(), number) && waited < 20000;
             waited += 20)
            QThread::msleep(20);
        ASSERT_TRUE(Catches(viewer.Pid(), number));
        ::kill(static_cast<pid_t>(viewer.Pid()), number);
        const Finished finished = viewer.Wait(30000);
        ASSERT_TRUE(finished.inTime);
        EXPECT_EQ(finished.exitCode, 0) << finished.errors.toStdString();
        EXPECT_TRUE(ReadWhole(viewer.Home("config/KeloMira/kelomira-viewer.conf")).contains("port=1"));
    }
}

TEST(ViewerProgram, LiveRateZeroAsksTheCameraForNoPictureAndKeepsTheRememberedRate) {
    ViewerProcess viewer("offscreen");
    const QString requests = viewer.Home("requests.log");
    const Finished run =
        viewer.Run({"--live-rate", "0", "--screenshot", viewer.Home("shot.png"), "--after", "1000",
                    "--image-dir", viewer.Home("images"), "--request-log", requests});
    ASSERT_TRUE(run.inTime);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QFile log(requests);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("\"method\":\"http.get\"")) << "the panorama came down";
    EXPECT_FALSE(logged.contains("/snapshot.jpg"));
    QFile settings(viewer.Home("config/KeloMira/kelomira-viewer.conf"));
    EXPECT_FALSE(settings.open(QIODevice::ReadOnly) && settings.readAll().contains("picturesPerSecond"))
        << "the option is for this run";
}

TEST(ViewerProgram, BadInputIsNamedAndTheViewerStaysUsable) {
    ViewerProcess viewer("offscreen");
    QFile blocker(viewer.Home("a-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString shot = viewer.Home("shot.png");
    const Finished run =
        viewer.Run({"--camera", "camera.local", "--camera", "127.0.0.1:70000", "--lang", "fr", "--image-dir",
                    viewer.Home("a-file/images"), "--screenshot", shot, "--after", "100"});
    ASSERT_TRUE(run.inTime);
    EXPECT_EQ(run.exitCode, 0) << "the window was there to be shown";
    for (const QString& named :
         {QString("--camera \"camera.local\" has no port"),
          QString("--camera \"127.0.0.1:70000\": the port 70000 is outside 1 to 65535"),
          QString("--lang \"fr\""), viewer.Home("a-file/images") + " cannot be created"})
        EXPECT_TRUE(run.errors.contains(named)) << named.toStdString() << "\n" << run.errors.toStdString();
    EXPECT_FALSE(QImage(shot).isNull());
}

TEST(ViewerProgram, APasswordFileOthersCanReadIsWarnedAboutAndStillUsed) {
    ViewerProcess viewer("offscreen");
    const QString passwordFile = viewer.Home("password");
    ASSERT_NO_FATAL_FAILURE(
        WritePasswordFile(passwordFile, "shared secret",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    QProcess camera;
    const QByteArray port =
        StartCameraProgram(camera,
                           {"--port", "0", "--port-file", viewer.Home("port"), "--password-file",
                            passwordFile, "--request-log", viewer.Home("requests.log")},
                           viewer.Home("port"));
    ASSERT_FALSE(port.isEmpty()) << "the camera did not start";

    const QString shot = viewer.Home("shot.png");
    const Finished run = viewer.Run({"--camera", "127.0.0.1:" + QString::fromLatin1(port), "--password-file",
                                     passwordFile, "--screenshot", shot, "--after", "300"});
    camera.terminate();
    camera.waitForFinished(5000);
    ASSERT_TRUE(run.inTime);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(passwordFile + " can be read by other users"))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains("shared secret"));
    EXPECT_EQ(ReadWhenWritten(viewer.Home("requests.log"), 1000).count("\"method\":\"login\""), 1);
    EXPECT_EQ(PanelFrameIn(QImage(shot)).size(), QSize(526, 143)) << "logged in and showing the panel";
}

// An ONVIF camera through the bridge the viewer runs: the simulator's ONVIF face stands in for the camera.
TEST(ViewerProgram, AnOnvifCameraIsShownThroughItsBridge) {
    ViewerProcess viewer("offscreen");
    const QString password = viewer.Home("onvif-password");
    ASSERT_NO_FATAL_FAILURE(
        WritePasswordFile(password, "onvif secret", QFile::ReadOwner | QFile::WriteOwner));
    const QString onvifPortFile = viewer.Home("onvif-port");
    const QString requests = viewer.Home("camera-requests.log");
    QProcess camera;
    const QByteArray port =
        StartCameraProgram(camera,
                           {"--password-file", password, "--onvif-port", "0", "--onvif-port-file",
                            onvifPortFile, "--request-log", requests},
                           onvifPortFile);
    ASSERT_FALSE(port.isEmpty()) << "the camera's ONVIF face did not start";

    const QString shot = viewer.Home("shot.png");
    const QString url = "http://127.0.0.1:" + QString::fromLatin1(port) + "/onvif/device_service";
    const Finished run = viewer.Run({"--onvif", url, "--onvif-password-file", password, "--image-dir",
                                     viewer.Home("images"), "--screenshot", shot, "--after", "300"});
    ASSERT_TRUE(run.inTime);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(PanelFrameIn(picture).size(), QSize(526, 143)) << "the panel in the bridge's tab";
    const QByteArray log = ReadWhenWritten(requests, 1000);
    EXPECT_TRUE(log.contains("onvif.GetProfiles")) << log.toStdString();
    EXPECT_TRUE(log.contains("onvif.GetStatus")) << "the panel read the camera's position through the bridge";
    EXPECT_FALSE(log.contains("onvif secret")) << "no password in the log";

    // The next run without --onvif opens the camera again, with the password of the file alone.
    const Finished again = viewer.Run({"--onvif-password-file", password, "--image-dir",
                                       viewer.Home("images"), "--screenshot", shot, "--after", "300"});
    ASSERT_TRUE(again.inTime);
    ASSERT_EQ(again.exitCode, 0) << again.errors.toStdString();
    EXPECT_EQ(PanelFrameIn(QImage(shot)).size(), QSize(526, 143)) << "the remembered ONVIF camera reopened";
    EXPECT_GE(ReadWhenWritten(requests, 1000).count("onvif.GetProfiles"), 2);
    EXPECT_FALSE(ReadWhole(viewer.Home("config/KeloMira/kelomira-viewer.conf")).contains("onvif secret"));

    camera.terminate();
    camera.waitForFinished(5000);

    // A camera that is not there is named, and the viewer carries on without it.
    const Finished missing =
        viewer.Run({"--onvif", "http://127.0.0.1:1/onvif/device_service", "--onvif-password-file", password,
                    "--screenshot", shot, "--after", "100"});
    ASSERT_TRUE(missing.inTime);
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_TRUE(
        missing.errors.contains("the bridge to the ONVIF camera http://127.0.0.1:1/onvif/device_service"))
        << missing.errors.toStdString();
}

}  // namespace
