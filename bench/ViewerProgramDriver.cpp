// Whole-program figures of kelomira-viewer in a private X server (Xvfb) through Qt's xcb platform, read from
// outside the viewer: the processor time of a viewer showing idle panels against the viewer with no panel,
// its resident memory with one panel and with sixteen, and the time from its start to the first panorama on
// the screen. Each viewer has settings and folders of its own; for the idle figures its live picture is off,
// since the pane costs what its pictures cost and these figures are about the panel.
//
// kelomira_viewer_driver [--out FILE] [--idle-seconds S] [--starts N]: writes the figures as JSON, times in
// microseconds, processor time in percent of one core, memory in MiB.
#include "DeskScreen.h"
#include "ProcessUsage.h"
#include "ScreenPixels.h"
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
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kCompactWidth = 526;
constexpr int kDeskPanels = 16;
// A window put at the screen's top-left corner (-geometry +0+0) has its compact panel in here.
const QRect kCompactArea(0, 0, 1100, 420);
const QRect kWholeScreen(0, 0, kScreenWidth, kScreenHeight);
// Where the pointer waits while nothing is to be clicked: off the panels.
const QPoint kPointerRest(kScreenWidth - 20, kScreenHeight - 10);
constexpr int kSettleMs = 3000;
constexpr int kTimeoutMs = 30000;

struct Options {
    std::string out;
    int idleSeconds = 30;
    int starts = 3;
};

struct DriverFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QImage Screen(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// The panel's frame on a picture of the screen, and whether its canvas shows a panorama.
struct PanelOnScreen {
    QRect frame;
    bool panorama = false;
};

PanelOnScreen ReadPanel(const QImage& screen) {
    PanelOnScreen panel;
    panel.frame = viewer_test::PanelFrameIn(screen);
    if (panel.frame.isEmpty())
        return panel;
    panel.panorama = ShowsPanorama(screen, panel.frame);
    return panel;
}

void Xdotool(const QStringList& arguments) {
    if (QProcess::execute("xdotool", arguments) != 0)
        throw DriverFailed("xdotool " + arguments.join(' ').toStdString() + " failed");
}

void RestPointer() {
    Xdotool({"mousemove", "--sync", QString::number(kPointerRest.x()), QString::number(kPointerRest.y())});
}

class Viewer {
public:
    // Starts the viewer at the screen's top-left corner; geometry may give it a size too.
    Viewer(QStringList arguments, const QString& geometry = "+0+0") : process_("xcb") {
        arguments << "--image-dir" << process_.Home("images") << "-geometry" << geometry;
        clock_.start();
        process_.Start(arguments);
        if (!process_.IsRunning())
            throw DriverFailed("kelomira-viewer did not start");
    }

    pid_t Pid() const { return static_cast<pid_t>(process_.Pid()); }
    double SinceStartMs() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

    // Looks at area every pollMs until the panel there passes done; the panel, seen at SinceStartMs().
    PanelOnScreen WaitForPanel(const QRect& area, const std::function<bool(const PanelOnScreen&)>& done,
                               int pollMs = 100) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kTimeoutMs) {
            const PanelOnScreen panel = ReadPanel(Screen(area));
            if (done(panel))
                return panel;
            if (!process_.IsRunning())
                throw DriverFailed("kelomira-viewer ended: " + process_.Wait(0).errors.toStdString());
            QThread::msleep(static_cast<unsigned long>(pollMs));
        }
        throw DriverFailed("the viewer's panel did not show what was waited for");
    }

    PanelOnScreen WaitForPanorama(const QRect& area, int pollMs = 100) {
        return WaitForPanel(
            area, [](const PanelOnScreen& panel) { return panel.panorama; }, pollMs);
    }

    // Waits until the window is on the screen, a panel or not.
    void WaitForWindow() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kTimeoutMs) {
            const QImage screen = Screen(QRect(0, 0, 200, 100));
            for (int x = 0; x < screen.width(); x += 5)
                if ((screen.pixel(x, 50) & 0xFFFFFF) != 0)  // the root window is black
                    return;
            QThread::msleep(100);
        }
        throw DriverFailed("the viewer's window did not show");
    }

private:
    viewer_test::ViewerProcess process_;
    QElapsedTimer clock_;
};

struct IdleFigures {
    double processorPercent = 0;  // of one core
    double residentMiB = 0;
};

// What the viewer uses over the next seconds while nothing happens to it.
IdleFigures MeasureIdle(const Viewer& viewer, int seconds) {
    QThread::msleep(kSettleMs);
    const auto before = ProcessorSeconds(viewer.Pid());
    QElapsedTimer clock;
    clock.start();
    QThread::sleep(static_cast<unsigned long>(seconds));
    const auto after = ProcessorSeconds(viewer.Pid());
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const auto resident = ResidentMiB(viewer.Pid());
    if (!before || !after || !resident)
        throw DriverFailed("the viewer's use could not be read from /proc");
    return IdleFigures{(*after - *before) / elapsed * 100, *resident};
}

nlohmann::json Measure(const Options& options) {
    RestPointer();
    std::cout << "the viewer with no panel\n" << std::flush;
    IdleFigures empty;
    {
        Viewer viewer({"--built-in-cameras", "0"});
        viewer.WaitForWindow();
        empty = MeasureIdle(viewer, options.idleSeconds);
    }
    std::cout << "one compact panel\n" << std::flush;
    IdleFigures compact;
    {
        Viewer viewer({"--live-rate", "0"});
        viewer.WaitForPanorama(kCompactArea);
        compact = MeasureIdle(viewer, options.idleSeconds);
    }
    std::cout << "one panel at full width\n" << std::flush;
    IdleFigures wide;
    {
        Viewer viewer({"--live-rate", "0"}, QString("%1x%2+0+0").arg(kScreenWidth).arg(kScreenHeight));
        const PanelOnScreen panel = viewer.WaitForPanorama(kWholeScreen);
        // The slider chooses its step by thirds: its right end is full width.
        const QRect slider = viewer_test::PlacesInFrame(panel.frame).slider;
        Xdotool({"mousemove", "--sync", QString::number(slider.right() - 4),
                 QString::number(slider.center().y()), "click", "1"});
        RestPointer();
        viewer.WaitForPanel(kWholeScreen, [](const PanelOnScreen& shown) {
            return shown.panorama && shown.frame.width() > 2 * kCompactWidth;
        });
        wide = MeasureIdle(viewer, options.idleSeconds);
    }
    std::cout << kDeskPanels << " panels\n" << std::flush;
    IdleFigures desk;
    {
        Viewer viewer({"--built-in-cameras", QString::number(kDeskPanels), "--live-rate", "0"});
        // The last tab is the current one, and the last to log in.
        viewer.WaitForPanorama(kCompactArea);
        desk = MeasureIdle(viewer, options.idleSeconds);
    }
    std::cout << "starts\n" << std::flush;
    std::vector<double> starts;
    for (int run = 0; run < options.starts; ++run) {
        Viewer viewer({});
        viewer.WaitForPanorama(kCompactArea, 5);
        starts.push_back(viewer.SinceStartMs());
    }

    const double compactPanel = compact.processorPercent - empty.processorPercent;
    return {
        {"viewer/cpu/noPanel", empty.processorPercent},
        {"viewer/cpu/onePanel/compact", compact.processorPercent},
        {"viewer/cpu/onePanel/fullWidth", wide.processorPercent},
        {"viewer/cpu/desk/wholeViewer", desk.processorPercent},
        {"viewer/cpu/desk/panels", desk.processorPercent - empty.processorPercent},
        {"viewer/cpu/onePanel/compactPanelTimesDesk", kDeskPanels * compactPanel},
        {"viewer/memory/noPanel", empty.residentMiB},
        {"viewer/memory/onePanel", compact.residentMiB},
        {"viewer/memory/furtherPanel", (desk.residentMiB - compact.residentMiB) / (kDeskPanels - 1)},
        {"viewer/start/firstPanorama/slowest", *std::max_element(starts.begin(), starts.end()) * 1000},
        {"viewer/start/firstPanorama/fastest", *std::min_element(starts.begin(), starts.end()) * 1000},
    };
}

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0)
            options.out = argv[i + 1];
        else if (std::strcmp(argv[i], "--idle-seconds") == 0)
            options.idleSeconds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--starts") == 0)
            options.starts = std::max(1, std::atoi(argv[i + 1]));
        else
            return false;
    }
    return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::cerr << "usage: kelomira_viewer_driver [--out FILE] [--idle-seconds S] [--starts N]\n";
        return 2;
    }
    XvfbServer server;
    std::string problem;
    if (!server.Start(kScreenWidth, kScreenHeight, &problem)) {
        std::cerr << "benchmark setup failed: " << problem << '\n';
        return 2;
    }
    // The driver reads the screen through the same server the viewers show on.
    qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    nlohmann::json figures;
    try {
        figures = Measure(options);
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
