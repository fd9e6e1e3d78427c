// Figures of kelomira-viewer as a desk: sixteen cameras, each a kelomira-camera program of its own, in a
// 4 x 4 grid (--layout grid) on a 3840 x 2160 screen of a private X server, every panel visible. Read from
// outside: the viewer's processor time at rest with live pictures off and at one a second, its resident
// memory per camera (16 against 1), and the time from its start until the screen shows all sixteen panels
// with their panoramas. The references are the same viewer with no camera and with one.
//
// A viewer that has no grid yet (its --help does not name --layout) is measured in its tabs, where one panel
// is on the screen; those figures are written under desk/tabs/ rather than desk/grid/, so that the report
// never takes them for the grid's.
//
// kelomira_desk_driver [--out FILE] [--idle-seconds S] [--program-cpus LIST]: writes the figures as JSON,
// times in microseconds, processor time in percent of one core, memory in MiB. The viewer and the cameras
// run on the CPUs of --program-cpus (default: the driver's own), the driver and the X server where the
// driver was started.
#include "DeskScreen.h"
#include "ProcessUsage.h"
#include "ProgramCpus.h"
#include "SimulatedCameras.h"
#include "ViewerProcess.h"
#include "XvfbServer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

constexpr int kScreenWidth = 3840;
constexpr int kScreenHeight = 2160;
constexpr int kColumns = 4;
constexpr int kRows = 4;
constexpr int kDeskCameras = kColumns * kRows;
constexpr int kSettleMs = 3000;
constexpr int kTimeoutMs = 60000;
// Between two pictures of the screen: the X server that sends them also draws the viewer's windows.
constexpr int kPollMs = 20;

struct Options {
    std::string out;
    int idleSeconds = 20;
    std::string programCpus;
};

struct DriverFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether this viewer has the grid: its --help names the option.
bool ViewerHasGrid() {
    QProcess help;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    help.setProcessEnvironment(environment);
    help.start(KELOMIRA_BIN_DIR "/kelomira-viewer", {"--help"});
    if (!help.waitForFinished(10000))
        throw DriverFailed("kelomira-viewer --help did not answer");
    return help.readAllStandardOutput().contains("--layout");
}

struct Setup {
    bool grid = false;
    std::string programCpus;
};

class DeskViewer {
public:
    // A viewer of the cameras (none: --built-in-cameras 0) over the whole screen.
    DeskViewer(const Setup& setup, const SimulatedCameras* cameras, int liveRate) : process_("xcb") {
        QStringList arguments{"--image-dir", process_.Home("images"),
                              "-geometry",   QString("%1x%2+0+0").arg(kScreenWidth).arg(kScreenHeight),
                              "--live-rate", QString::number(liveRate)};
        if (setup.grid)
            arguments << "--layout"
                      << "grid";
        if (cameras == nullptr) {
            arguments << "--built-in-cameras"
                      << "0";
        } else {
            for (const int port : cameras->Ports())
                arguments << "--camera" << QString("127.0.0.1:%1").arg(port);
            arguments << "--password-file" << cameras->PasswordFile();
        }
        clock_.start();
        process_.Start(arguments);
        if (!process_.IsRunning())
            throw DriverFailed("kelomira-viewer did not start");
        Pin(setup.programCpus);
    }

    pid_t Pid() const { return static_cast<pid_t>(process_.Pid()); }

    void Pin(const std::string& cpus) const {
        std::string problem;
        if (!cpus.empty() && !PinProcess(Pid(), cpus, &problem))
            throw DriverFailed(problem);
    }

    // Milliseconds from the start until a picture of the screen shows panels with their panoramas in
    // that many cells; the time is taken once the picture is in.
    double WaitForPanoramas(int cells) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kTimeoutMs) {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const double seen = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
            if (CellsShowingPanorama(PanelsOnScreen(screen), screen.size(), kColumns, kRows) >= cells)
                return seen;
            CheckRunning();
            QThread::msleep(kPollMs);
        }
        throw DriverFailed("the viewer did not show " + std::to_string(cells) + " panoramas");
    }

    // Waits until the window covers the screen's top-left corner (the root window is black).
    void WaitForWindow() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kTimeoutMs) {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 200, 100).toImage();
            for (int x = 0; x < screen.width(); x += 5)
                if ((screen.pixel(x, 50) & 0xFFFFFF) != 0)
                    return;
            CheckRunning();
            QThread::msleep(100);
        }
        throw DriverFailed("the viewer's window did not show");
    }

private:
    void CheckRunning() {
        if (!process_.IsRunning())
            throw DriverFailed("kelomira-viewer ended: " + process_.Wait(0).errors.toStdString());
    }

    viewer_test::ViewerProcess process_;
    QElapsedTimer clock_;
};

struct RestFigures {
    double processorPercent = 0;  // of one core
    double residentMiB = 0;
    double requestsPerSecond = 0;  // that the cameras logged
};

// What the viewer uses over the next seconds while nothing happens to it.
RestFigures MeasureRest(const DeskViewer& viewer, const SimulatedCameras* cameras, const Options& options) {
    QThread::msleep(kSettleMs);
    viewer.Pin(options.programCpus);  // any thread started since
    const long requestsBefore = cameras != nullptr ? cameras->LoggedRequests() : 0;
    const auto before = ProcessorSeconds(viewer.Pid());
    QElapsedTimer clock;
    clock.start();
    QThread::sleep(static_cast<unsigned long>(options.idleSeconds));
    const auto after = ProcessorSeconds(viewer.Pid());
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const auto resident = ResidentMiB(viewer.Pid());
    const long requestsAfter = cameras != nullptr ? cameras->LoggedRequests() : 0;
    if (!before || !after || !resident)
        throw DriverFailed("the viewer's use could not be read from /proc");
    return RestFigures{(*after - *before) / elapsed * 100, *resident,
                       static_cast<double>(requestsAfter - requestsBefore) / elapsed};
}

std::unique_ptr<SimulatedCameras> StartCameras(int count, const Setup& setup) {
    auto cameras = std::make_unique<SimulatedCameras>();
    std::string problem;
    if (!cameras->Start(count, setup.programCpus, &problem))
        throw DriverFailed(problem);
    return cameras;
}

struct DeskRun {
    double startMs = 0;  // until the panels' panoramas were on the screen
    RestFigures rest;
};

// One viewer of count cameras: its start until the panoramas it can show are on the screen, then its rest.
DeskRun RunDesk(const Setup& setup, int count, int liveRate, const Options& options) {
    const auto cameras = StartCameras(count, setup);
    DeskViewer viewer(setup, cameras.get(), liveRate);
    DeskRun run;
    run.startMs = viewer.WaitForPanoramas(setup.grid ? count : 1);
    run.rest = MeasureRest(viewer, cameras.get(), options);
    return run;
}

nlohmann::json Measure(const Setup& setup, const Options& options) {
    std::cout << "the viewer with no camera\n" << std::flush;
    RestFigures empty;
    {
        DeskViewer viewer(setup, nullptr, 0);
        viewer.WaitForWindow();
        empty = MeasureRest(viewer, nullptr, options);
    }
    std::cout << "one camera\n" << std::flush;
    const DeskRun one = RunDesk(setup, 1, 0, options);
    std::cout << kDeskCameras << " cameras, live pictures off\n" << std::flush;
    const DeskRun idle = RunDesk(setup, kDeskCameras, 0, options);
    std::cout << kDeskCameras << " cameras, one live picture a second each\n" << std::flush;
    const DeskRun live = RunDesk(setup, kDeskCameras, 1, options);

    const std::string prefix = setup.grid ? "desk/grid/" : "desk/tabs/";
    auto key = [&prefix](const char* name) { return prefix + name; };
    return {
        {key("cpu/noCamera"), empty.processorPercent},
        {key("cpu/oneCamera"), one.rest.processorPercent},
        {key("cpu/idle"), idle.rest.processorPercent},
        {key("cpu/live"), live.rest.processorPercent},
        {key("memory/noCamera"), empty.residentMiB},
        {key("memory/oneCamera"), one.rest.residentMiB},
        {key("memory/sixteenCameras"), idle.rest.residentMiB},
        {key("memory/furtherCamera"), (idle.rest.residentMiB - one.rest.residentMiB) / (kDeskCameras - 1)},
        {key("start/oneCamera"), one.startMs * 1000},
        {key("start/fullScreen/slowest"), std::max(idle.startMs, live.startMs) * 1000},
        {key("start/fullScreen/fastest"), std::min(idle.startMs, live.startMs) * 1000},
        {key("requests/idlePerSecond"), idle.rest.requestsPerSecond},
        {key("requests/livePerSecond"), live.rest.requestsPerSecond},
    };
}

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0)
            options.out = argv[i + 1];
        else if (std::strcmp(argv[i], "--idle-seconds") == 0)
            options.idleSeconds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--program-cpus") == 0)
            options.programCpus = argv[i + 1];
        else
            return false;
    }
    return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::cerr << "usage: kelomira_desk_driver [--out FILE] [--idle-seconds S] [--program-cpus LIST]\n";
        return 2;
    }
    XvfbServer server;
    std::string problem;
    if (!server.Start(kScreenWidth, kScreenHeight, &problem)) {
        std::cerr << "benchmark setup failed: " << problem << '\n';
        return 2;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    nlohmann::json figures;
    try {
        const Setup setup{ViewerHasGrid(), options.programCpus};
        if (!setup.grid)
            std::cerr
                << "kelomira-viewer has no --layout grid: measuring its tabs, one panel on the screen\n";
        figures = Measure(setup, options);
    } catch (const DriverFailed& failure) {
        std::cerr << "benchmark setup failed: " << failure.what() << '\n';
        return 2;
    }
    const nlohmann::json document = {{"unit", "us"}, {"figures", figures}};
    if (options.out.empty())
        std::cout << document.dump(2) << '\n';
    else
        std::ofstream(options.out) << document.dump(2) << '\n';
    return 0;
}
