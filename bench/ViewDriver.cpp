// Whole-panel figures of one compact panel shown in a host window against the simulated camera in this
// process, with the event loop running as in a host: the time from UM_GENERATE_END to the new panorama on
// the canvas (against its download, scaled copy and first repaint measured alone), and the longest stall of
// the user-interface thread while the panel is shown and idle, while a generation runs, and while the view
// box follows a camera whose every reply takes 150 ms.
//
// kelomira_view_driver [--out FILE] [--generations N] [--idle-seconds S]: writes the figures as JSON.
#include "BenchPanel.h"
#include "StallProbe.h"
#include "canvas/ImageCanvas.h"
#include "generation/GenerateController.h"
#include "generation/ImageDownload.h"
#include "images/ImageFileWrites.h"
#include "platform/PostedMessage.h"
#include "toolkit/CSkinButton.h"
#include "view/KeloMiraDlg.h"
#include "view/ViewControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace kelomira;

namespace {

// A sweep far shorter than the poll period: the first poll after the start finds it finished.
const std::string kShortSweep = R"({"panorama": {"durationMs": 300}})";
constexpr QRgb kFlatGrey = 0xFF7D8680;  // RGB(125, 134, 128): the canvas without a panorama
constexpr int kTimeoutMs = 20000;

struct Options {
    std::string out;
    int generations = 7;
    int idleSeconds = 10;
};

// The canvas's bottom row holds more than the flat background.
bool ShowsPanorama(const QImage& picture) {
    if (picture.isNull())
        return false;
    int panoramaPixels = 0;
    for (int x = 0; x < picture.width(); x += 7)
        panoramaPixels += picture.pixel(x, picture.height() - 3) != kFlatGrey;
    return panoramaPixels > 10;
}

void RunEventsFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    RunEventsUntil([&] { return clock.elapsed() >= milliseconds; }, milliseconds + 1000);
}

double MillisOf(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// Follows one generation: when UM_GENERATE_END reaches the view, the longest stall until then, and when the
// canvas is next painted with a panorama on it.
class GenerationWatch : public QObject {
public:
    GenerationWatch(CKeloMiraDlg& view, StallProbe& probe) : view_(view), probe_(probe) {
        view_.installEventFilter(this);
        view_.Canvas()->installEventFilter(this);
        clock_.start();
    }

    void Reset() {
        endAt_ = -1;
        shownAt_ = -1;
        stallBeforeEnd_ = 0;
    }
    bool Shown() const { return shownAt_ >= 0; }
    double EndToCanvasMs() const { return (shownAt_ - endAt_) / 1e6; }
    double StallBeforeEndMs() const { return stallBeforeEnd_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &view_ && event->type() == CPostedMessage::TypeFor(UM_GENERATE_END) && endAt_ < 0) {
            endAt_ = clock_.nsecsElapsed();
            stallBeforeEnd_ = probe_.LongestStallMs();
        } else if (watched == view_.Canvas() && event->type() == QEvent::Paint && endAt_ >= 0 &&
                   shownAt_ < 0 && ShowsPanorama(view_.Canvas()->Picture())) {
            shownAt_ = clock_.nsecsElapsed();
        }
        return false;
    }

private:
    CKeloMiraDlg& view_;
    StallProbe& probe_;
    QElapsedTimer clock_;
    qint64 endAt_ = -1;
    qint64 shownAt_ = -1;
    double stallBeforeEnd_ = 0;
};

Options ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0)
            options.out = argv[i + 1];
        else if (std::strcmp(argv[i], "--generations") == 0)
            options.generations = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--idle-seconds") == 0)
            options.idleSeconds = std::max(1, std::atoi(argv[i + 1]));
        else
            BenchSetupFailed(std::string("unknown option ") + argv[i]);
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = ReadOptions(argc, argv);

    BenchCamera camera(kShortSweep);
    BenchPanel panel(camera, QSize(1920, 1080));
    CKeloMiraDlg& view = panel.View();
    StallProbe probe;
    GenerationWatch watch(view, probe);
    CSkinButton* generate = view.Button(kGenerateButton);

    std::vector<double> endToCanvas;
    double generationStall = 0;
    for (int run = 0; run < options.generations; ++run) {
        view.SetImageReadyAll(false);
        if (!RunEventsUntil([&] { return !ShowsPanorama(view.Canvas()->Picture()); }))
            BenchSetupFailed("the canvas did not turn flat");
        // The canvas just repainted: each run starts at another point of its cycle, which the end meets.
        RunEventsFor(CImageCanvas::kRepaintPeriodMs * run / options.generations);
        watch.Reset();
        probe.Reset();
        generate->click();
        if (!view.Controller()->IsGenerating())
            BenchSetupFailed("the generation did not start");
        if (!RunEventsUntil([&] { return watch.Shown(); }))
            BenchSetupFailed("the new panorama did not reach the canvas");
        endToCanvas.push_back(watch.EndToCanvasMs());
        generationStall = std::max(generationStall, watch.StallBeforeEndMs());
    }

    RunEventsFor(500);
    probe.Reset();
    RunEventsFor(options.idleSeconds * 1000);
    const double idleStall = probe.LongestStallMs();

    // Position mode with a camera whose every reply takes 150 ms: the view box follows it twice a second.
    view.SetMode(ModePosition);
    camera::Fault slow;
    slow.delayMs = 150;
    for (const char* method : {"ptz.getStatus", "keloMiraControl.getKeloMiraPoints"})
        camera.Server().SetFault(method, slow);
    const size_t readsBefore = camera.Server().CountRequests("ptz.getStatus");
    RunEventsFor(500);
    probe.Reset();
    RunEventsFor(options.idleSeconds * 1000);
    const double followStall = probe.LongestStallMs();
    if (camera.Server().CountRequests("ptz.getStatus") < readsBefore + 2)
        BenchSetupFailed("the view box did not follow the camera");
    camera.Server().ClearFaults();

    // The pieces of the way from the end of a generation to the canvas, each alone.
    QTemporaryDir scratch;
    const std::string url = "http://127.0.0.1:" + std::to_string(camera.Port()) +
                            camera.Server().Panorama()->CurrentFile().urlPath;
    const std::string downloaded = scratch.filePath("download.jpg").toStdString();
    std::vector<double> download, scaledCopy, firstRepaint;
    for (int i = 0; i < 5; ++i) {
        download.push_back(MillisOf([&] {
            if (!DownloadFile(url, downloaded))
                BenchSetupFailed("the panorama did not download");
        }));
        scaledCopy.push_back(MillisOf([&] { view.SaveScaledCopy(); }));
        firstRepaint.push_back(MillisOf([&] {
            NoteImageFileWritten();
            view.Canvas()->Repaint();
        }));
    }

    const nlohmann::json figures = {
        {"view/endToCanvas/median", Median(endToCanvas)},
        {"view/endToCanvas/max", *std::max_element(endToCanvas.begin(), endToCanvas.end())},
        {"view/endToCanvas/download", Median(download)},
        {"view/endToCanvas/scaledCopy", Median(scaledCopy)},
        {"view/endToCanvas/firstRepaint", Median(firstRepaint)},
        {"view/stall/idle", idleStall},
        {"view/stall/generation", generationStall},
        {"view/stall/followSlowCamera", followStall},
    };
    const nlohmann::json document = {{"unit", "ms"}, {"figures", figures}};
    if (options.out.empty()) {
        std::cout << document.dump(2) << '\n';
    } else {
        std::ofstream(options.out) << document.dump(2) << '\n';
    }
    return 0;
}
