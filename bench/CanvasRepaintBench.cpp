// One repaint of the image canvas, as its 100 ms timer runs it, with the panorama unchanged between ticks
// and with a panorama that changes on every tick (decoded and scaled again each time).
#include "toolkit/CPainter.h"
#include "view/ImageCanvas.h"
#include "view/ImageFileWrites.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

using namespace kelomira;

namespace {

std::string panoramaPath;

// A camera-like panorama: 4800 x 1200 with detail, so the JPEG is not trivially small.
std::string WritePanorama(const QString& directory) {
    QImage image(4800, 1200, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(0, 40);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x / 19) % 200 + noise(random), (y / 5) % 180 + noise(random), (x + y) % 220);
    }
    const QString path = directory + "/127.0.0.1_kelomira.jpg";
    image.save(path, "jpeg");
    return path.toStdString();
}

// What the position panel draws over the panorama: the view box outlined and filled translucently.
void DrawViewBox(CPainter* painter, void*) {
    painter->DrawFrame(200, 40, 240, 60, 1, Rgb(154, 205, 53));
    painter->FillArea({200, 40, 240, 60}, Rgb(169, 255, 0), false);
}

void Repaint(benchmark::State& state, bool changesEveryTick) {
    CImageCanvas canvas;
    canvas.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    canvas.SetCallback(&DrawViewBox, nullptr, CbDraw0);
    canvas.SetImagePath(panoramaPath);
    canvas.SetImageReady(true);
    canvas.Repaint();
    for (auto _ : state) {
        if (changesEveryTick)
            NoteImageFileWritten();
        canvas.Repaint();
        benchmark::DoNotOptimize(canvas.Picture().constBits());
    }
}

void UnchangedPanorama(benchmark::State& state) {
    Repaint(state, false);
}

void PanoramaChangingEveryTick(benchmark::State& state) {
    Repaint(state, true);
}

// The compact canvas and a 1920-pixel-wide one, both at the panorama's 4 : 1.
BENCHMARK(UnchangedPanorama)->Args({466, 115})->Args({1920, 480})->Unit(benchmark::kMicrosecond);
BENCHMARK(PanoramaChangingEveryTick)->Args({466, 115})->Args({1920, 480})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir directory;
    if (!directory.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    panoramaPath = WritePanorama(directory.path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
