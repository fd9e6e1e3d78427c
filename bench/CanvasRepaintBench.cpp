// One repaint of the image canvas as its 100 ms timer runs it, in a panel shown against the simulated camera:
// the camera's 2400 x 600 panorama with the view box, the twelve preset boxes and the first tour's path on
// top. Held against one QPainter::drawImage of the cached picture alone, and against the same repaint when
// the file counts as changed before every tick (decoded and scaled again each time).
#include "BenchPanel.h"
#include "canvas/ImageCanvas.h"
#include "images/ImageFileWrites.h"
#include "panels/PresetDlg.h"
#include "panels/TourDlg.h"
#include "panels/TourRecords.h"
#include "position/PtzPositionDlg.h"
#include "view/KeloMiraDlg.h"
#include "view/ViewLayout.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace kelomira;

namespace {

// Wide enough for the full-width step to give the canvas 1860 pixels.
constexpr QSize kHostSize{1920, 1080};
const std::string kReadyPanorama = R"({"panorama": {"ready": true}})";

// The position panel draws the view box in position mode; the preset and tour panels draw while they are
// active. The product never has all three at once: together they are the busiest picture a canvas can get.
void ShowEveryOverlay(CKeloMiraDlg& view) {
    view.PresetPanel()->SetActive(true);
    view.TourPanel()->SetActive(true);
    const Rect box = view.PtzPositionPanel()->ViewBox();
    const PtzTourList& tours = view.TourPanel()->Tours();
    if (!view.Canvas()->IsImageReady() || box.right <= box.left ||
        PresetsIn(view.PresetPanel()->Presets()) != 12 || ToursIn(tours) < 1 || PointsIn(tours.tours[0]) < 2)
        BenchSetupFailed("the panel does not show the panorama with every overlay");
}

// What the canvas keeps between ticks: the panorama decoded at the canvas's size.
QImage CachedPicture(const CImageCanvas& canvas) {
    QImageReader reader(QString::fromStdString(canvas.ImagePath()));
    reader.setScaledSize(canvas.size());
    QImage picture = reader.read();
    if (picture.size() != canvas.size())
        picture = picture.scaled(canvas.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

void Repaint(benchmark::State& state, CImageCanvas* canvas, bool changedEveryTick) {
    canvas->Repaint();
    for (auto _ : state) {
        if (changedEveryTick)
            NoteImageFileWritten();
        canvas->Repaint();
        benchmark::DoNotOptimize(canvas->Picture().constBits());
    }
    state.counters["width"] = canvas->width();
    state.counters["height"] = canvas->height();
}

void CachedPictureAlone(benchmark::State& state, CImageCanvas* canvas) {
    const QImage cached = CachedPicture(*canvas);
    QImage surface(canvas->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.drawImage(0, 0, cached);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}

void Register(const std::string& size, CImageCanvas* canvas) {
    benchmark::RegisterBenchmark(("canvas/unchanged/" + size).c_str(), Repaint, canvas, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("canvas/drawImage/" + size).c_str(), CachedPictureAlone, canvas)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("canvas/changedEveryTick/" + size).c_str(), Repaint, canvas, true)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    BenchCamera camera(kReadyPanorama);
    BenchPanel compact(camera, kHostSize);
    BenchPanel wide(camera, kHostSize);
    wide.View().OnSizeModeRequest(SizeFullWidth);
    for (BenchPanel* panel : {&compact, &wide})
        ShowEveryOverlay(panel->View());
    if (compact.View().Canvas()->width() != 466 || wide.View().Canvas()->width() != 1860)
        BenchSetupFailed("the canvases are not 466 and 1860 pixels wide");
    Register("compact", compact.View().Canvas());
    Register("wide", wide.View().Canvas());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
