// kelomira-viewer: shows the KeloMira panel for one or more cameras, or for the built-in simulated camera.
#include "BridgeCamera.h"
#include "BuiltInCamera.h"
#include "ImageDirectory.h"
#include "MainWindow.h"
#include "ModuleLibrary.h"
#include "Morvane.h"
#include "PanoramaFolder.h"
#include "PasswordFile.h"
#include "QuitOnSignals.h"
#include "ScreenshotTaker.h"
#include "SessionWorker.h"
#include "ViewerCommandLine.h"
#include "ViewerTranslation.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace kelomira::viewer;

namespace {

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// glibc's allocator, set for a process of many threads that handles large pictures:
// - it gives a large allocation a mapping of its own, returned when freed, but raises that threshold to the
//   size of each such mapping freed: once a panorama's 4800 x 1200 copy (23 MB) had come and gone, pictures
//   below that size came from the allocating thread's arena, which keeps up to twice the threshold free, and
//   the viewer grew by some 3 MB a minute of use, panorama after panorama. A fixed threshold keeps large
//   buffers in mappings of their own;
// - each thread that allocates gets an arena of its own, up to eight per core, and every arena keeps what was
//   freed in it; with the built-in cameras' worker threads that came to some 27 MB an hour. Two arenas serve
//   the viewer's few busy threads as well.
void SetUpAllocator() {
    constexpr int kMmapThreshold = 128 * 1024;  // glibc's own starting value
    constexpr int kArenas = 2;
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_ARENA_MAX, kArenas);
}

// The request log of built-in camera number k: the first writes to the file named, the others beside it.
QString BuiltInRequestLog(const QString& path, int k) {
    return path.isEmpty() || k == 1 ? path : path + "." + QString::number(k);
}

// The tab of a camera the viewer runs itself (built in, or a bridge): its account is known, never asked for.
template <typename Camera>
CameraTabSetup LoopbackTabSetup(const Camera& camera, const QString& title) {
    CameraTabSetup setup;
    setup.address = CameraAddress{camera.Host(), camera.Port()};
    setup.user = camera.User();
    setup.password.kind = PasswordSource::Known;
    setup.password.known = camera.Password();
    setup.title = title;
    return setup;
}

// The ONVIF cameras' password from --onvif-password-file, or empty with the problem in problems.
QByteArray OnvifPassword(const ViewerOptions& options, QStringList& problems) {
    PasswordFileResult password = ReadPasswordFile(options.onvifPasswordFile);
    if (!password.ok()) {
        problems << QCoreApplication::translate("main", "--onvif-password-file %1").arg(password.problem);
        return QByteArray();
    }
    if (!password.warning.isEmpty())
        problems << QCoreApplication::translate("main", "--onvif-password-file %1").arg(password.warning);
    return password.password;
}

// German where the system speaks it, else English.
TextLanguage SystemTextLanguage() {
    return QLocale::system().language() == QLocale::German ? TextLanguage::German : TextLanguage::English;
}

}  // namespace

int main(int argc, char** argv) {
    SetUpAllocator();
    // The command line is read before the application exists: help, version and errors need no display.
    QCoreApplication::setOrganizationName("KeloMira");
    QCoreApplication::setApplicationName("kelomira-viewer");
    QCoreApplication::setApplicationVersion(KELOMIRA_VERSION);
    QStringList arguments;
    for (int k = 0; k < argc; ++k)
        arguments << QString::fromLocal8Bit(argv[k]);
    CViewerCommandLine commandLine;
    switch (commandLine.Parse(arguments)) {
        case CViewerCommandLine::Outcome::Help:
            Print(stdout, commandLine.HelpText());
            return 0;
        case CViewerCommandLine::Outcome::Version:
            Print(stdout, QString("kelomira-viewer %1\n").arg(KELOMIRA_VERSION));
            return 0;
        case CViewerCommandLine::Outcome::Error:
            Print(stderr, "kelomira-viewer: " + commandLine.ErrorText() + "\nSee kelomira-viewer --help.\n");
            return 2;
        case CViewerCommandLine::Outcome::Run:
            break;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName("KeloMira Viewer");
    QApplication::setDesktopFileName("kelomira-viewer");
    QApplication::setWindowIcon(QIcon(":/kelomira-viewer/icon.png"));
    QApplication::setStyle("Fusion");
    // From here a signal to quit waits for the event loop, which then quits as the menu does.
    const CQuitOnSignals quitOnSignals;
    const ViewerOptions& options = commandLine.Options();

    // A settings file this viewer cannot use is kept for the viewer that can; this run's go beside it.
    QTemporaryDir settingsApart;
    QStringList problems = options.problems;
    if (const QString warning = viewer_settings::UseOrSetAside(settingsApart.path()); !warning.isEmpty())
        problems << warning;
    const TextLanguage language =
        options.language.value_or(viewer_settings::Language().value_or(SystemTextLanguage()));
    CViewerTranslation translation;
    if (const QString missing = translation.Use(language); !missing.isEmpty())
        problems << missing;
    // Cameras named on the command line stand for this run's; without any, those open at the end of the
    // last run come back, in place of the built-in camera.
    QList<OpenCamera> reopened;
    QList<OnvifCameraSetup> reopenedOnvif;
    if (!options.camerasNamed && viewer_settings::ReopenCameras()) {
        reopened = viewer_settings::OpenCameras();
        reopenedOnvif = viewer_settings::OpenOnvifCameras();
    }
    const int builtInCount = (!reopened.isEmpty() || !reopenedOnvif.isEmpty()) && !options.builtInCamerasNamed
                                 ? 0
                                 : options.builtInCameras;

    CModuleLibrary module;
    QString problem;
    if (!module.Load(ModuleCandidates(QApplication::applicationDirPath()), &problem)) {
        Print(stderr, "kelomira-viewer: " + problem + "\n");
        if (options.screenshot.isEmpty())
            QMessageBox::critical(nullptr, "KeloMira Viewer", problem);
        return 1;
    }
    CLIENT_Init();

    // Destroyed in reverse: the window (tabs log out through the worker), the worker (waits for those
    // log-outs), then the built-in cameras they talk to.
    std::vector<std::unique_ptr<CBuiltInCamera>> builtInCameras;
    const QString scenario =
        options.cameraScenario.isEmpty() ? CBuiltInCamera::kDefaultScenario : options.cameraScenario;
    for (int k = 1; k <= builtInCount; ++k) {
        auto camera = std::make_unique<CBuiltInCamera>();
        if (camera->Start(BuiltInRequestLog(options.requestLog, k), scenario, &problem))
            builtInCameras.push_back(std::move(camera));
        else
            problems << problem;
    }
    QByteArray onvifPassword;
    const bool onvifPasswordGiven =
        !options.onvifPasswordFile.isEmpty() && (!options.onvifUrls.isEmpty() || !reopenedOnvif.isEmpty());
    if (onvifPasswordGiven)
        onvifPassword = OnvifPassword(options, problems);
    CSessionWorker worker;
    CImageDirectory images(options.imageDirectory, CImageDirectory::DefaultPath());
    problems << images.Problems();

    CMainWindow window(module, worker, images.Path(), language);
    window.SetTranslation(&translation);
    if (options.liveRate)
        window.SetLivePictureRate(*options.liveRate, false);
    window.SetLayout(options.layout.value_or(viewer_settings::Layout().value_or(ViewerLayout::Tabs)), false);

    QList<CCameraTab*> tabs;
    for (const std::unique_ptr<CBuiltInCamera>& camera : builtInCameras) {
        const int k = static_cast<int>(tabs.size()) + 1;
        const QString title = builtInCount == 1
                                  ? QCoreApplication::translate("main", "Built-in camera")
                                  : QCoreApplication::translate("main", "Built-in camera %1").arg(k);
        CameraTabSetup setup = LoopbackTabSetup(*camera, title);
        // Its port is new each run and its serial number that of every built-in camera.
        setup.fixedFolder = BuiltInCameraFolderName(k);
        tabs << window.AddCamera(setup, false, false);
    }
    PasswordSource password;
    if (!options.passwordFile.isEmpty()) {
        password.kind = PasswordSource::File;
        password.filePath = options.passwordFile;
    }
    for (qsizetype k = 0; k < options.cameras.size(); ++k) {
        CameraTabSetup setup;
        setup.address = options.cameras[k];
        setup.user = options.user;
        setup.password = password;
        setup.snapshotUrl = options.snapshotUrls.value(k);
        setup.streamUrl = options.streamUrls.value(k);
        tabs << window.AddCamera(setup, true, false);
    }
    for (const OpenCamera& camera : reopened) {
        CameraTabSetup setup;
        setup.address = camera.address;
        setup.user = camera.user;
        setup.password = password;
        setup.snapshotUrl = camera.snapshotUrl;
        tabs << window.AddCamera(setup, true, false);
    }
    window.PlaceOnScreen();
    window.show();
    for (const QString& text : problems)
        window.ReportProblem(text);
    for (CCameraTab* tab : tabs)
        tab->Connect();
    // Each bridge connects to its camera off this thread; its tab opens once it runs.
    if (onvifPasswordGiven && !onvifPassword.isEmpty()) {
        for (const QString& url : options.onvifUrls) {
            QByteArray password = onvifPassword;
            password.detach();
            window.OpenOnvifCamera({url, options.onvifUser, options.onvifSettings}, password, true);
        }
    }
    for (const OnvifCameraSetup& camera : reopenedOnvif) {
        if (onvifPasswordGiven && !onvifPassword.isEmpty()) {
            QByteArray password = onvifPassword;
            password.detach();
            window.OpenOnvifCamera(camera, password, true);
        } else {
            window.AskOnvifPassword(
                camera,
                QCoreApplication::translate("main", "The ONVIF camera %1 was open when the viewer last quit.")
                    .arg(OnvifCameraAddressText(camera.url)),
                true);
        }
    }
    onvifPassword.fill('\0');

    std::unique_ptr<CScreenshotTaker> screenshot;
    if (!options.screenshot.isEmpty())
        screenshot = std::make_unique<CScreenshotTaker>(window, options.screenshot, options.screenshotAfterMs,
                                                        [&window] { return window.IsSettled(); });
    return application.exec();
}
