// The view's scaled copy of the camera's 2400 x 600 panorama: decoded, stretched to 4800 x 1200 and written
// as JPEG beside it, as after every download. Held against libjpeg-turbo alone decoding the same file and
// encoding the same 4800 x 1200 picture.
#include "BenchCamera.h"
#include "JpegAlone.h"
#include "view/KeloMiraDlg.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace kelomira;

namespace {

void SaveScaledCopy(benchmark::State& state, CKeloMiraDlg* view) {
    for (auto _ : state)
        if (!view->SaveScaledCopy())
            state.SkipWithError("no scaled copy was written");
}

// Only decoding and encoding are timed here: the enlarged picture arrives ready made, so the cost
// of stretching falls on the view's side of the comparison alone.
void JpegAlone(benchmark::State& state, std::string source, std::string target, RgbPicture scaled) {
    for (auto _ : state) {
        const RgbPicture decoded = DecodeJpegFile(source);
        // The decoded picture is not used again, so this keeps the compiler from dropping work
        // whose result nobody reads.
        benchmark::DoNotOptimize(decoded.pixels.data());
        EncodeJpegFile(scaled, target);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir directory;
    if (!directory.isValid())
        BenchSetupFailed("no temporary directory");
    const std::string full = directory.filePath("127.0.0.1_kelomira.jpg").toStdString();
    const std::string scaled = directory.filePath("127.0.0.1_scale_kelomira.jpg").toStdString();
    {
        BenchCamera camera(R"({"panorama": {"ready": true}})");
        // The stream is a temporary, closed at the end of this statement, so the JPEG is complete
        // on disk before the view reads it. The camera ends with the block and does not run during
        // the timing.
        std::ofstream(full, std::ios::binary) << camera.PanoramaJpeg();
    }
    CKeloMiraDlg view;
    view.SetImageFiles(full, scaled);
    view.SelectImageFile(full);
    // One untimed run produces the file that is decoded next for the libjpeg encode.
    if (!view.SaveScaledCopy())
        BenchSetupFailed("no scaled copy was written");
    RgbPicture scaledPicture = DecodeJpegFile(scaled);
    if (DecodeJpegFile(full).width != 2400 || scaledPicture.width != 4800 || scaledPicture.height != 1200)
        BenchSetupFailed("the pictures are not 2400 and 4800 pixels wide");

    // The view is passed by pointer and must outlive RunSpecifiedBenchmarks.
    benchmark::RegisterBenchmark("scaledCopy/saveScaledCopy", SaveScaledCopy, &view)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("scaledCopy/libjpeg", JpegAlone, full,
                                 directory.filePath("libjpeg-copy.jpg").toStdString(),
                                 std::move(scaledPicture))
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
