// The simulator's panorama at its default 2400 x 600: the scene drawn through the projection with the
// default presets marked, then JPEG-encoded, as the camera does once per generation.
#include "panorama/JpegEncoder.h"
#include "panorama/PanoramaPicture.h"
#include "services/CameraSetup.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kelomira::camera;

void RenderedAndEncoded(benchmark::State& state) {
    const CameraSetup setup = CameraSetup::Default();
    for (auto _ : state) {
        const RgbImage picture = RenderPanorama(2400, 600, setup.limits, setup.presets);
        const auto jpeg = EncodeJpeg(picture, 90);
        if (!jpeg)
            state.SkipWithError("the panorama was not encoded");
        benchmark::DoNotOptimize(jpeg->data());
    }
}

}  // namespace

BENCHMARK(RenderedAndEncoded)->Name("camera/panorama")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
