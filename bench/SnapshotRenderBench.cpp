// One live picture of the simulated camera, as GET /snapshot.jpg makes it: the window of the panorama's
// scene under the camera's field of view at 640 x 360 with its caption, alone and encoded as the JPEG that
// is sent. For comparison, the whole panorama picture the window is taken from.
#include <benchmark/benchmark.h>

#include <chrono>

#include "panorama/PanoramaPicture.h"
#include "services/CameraSetup.h"
#include "snapshot/LiveView.h"

using namespace kelomira::camera;

namespace {

LiveView DefaultView() {
    const CameraSetup setup = CameraSetup::Default();
    return LiveView(640, 360, LiveScene{setup.limits, setup.presets, 2400, 600});
}

void LiveViewRender(benchmark::State& state, PtzPosition position) {
    const LiveView view = DefaultView();
    for (auto _ : state) {
        RgbImage picture = view.Render(position, std::chrono::system_clock::now());
        benchmark::DoNotOptimize(picture.Row(0));
    }
}

void LiveViewJpeg(benchmark::State& state, PtzPosition position) {
    const LiveView view = DefaultView();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<std::string> jpeg = view.RenderJpeg(position, std::chrono::system_clock::now());
        bytes = jpeg ? jpeg->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void WholePanorama(benchmark::State& state) {
    const CameraSetup setup = CameraSetup::Default();
    for (auto _ : state) {
        RgbImage picture = RenderPanorama(2400, 600, setup.limits, setup.presets);
        benchmark::DoNotOptimize(picture.Row(0));
    }
}

// The start position over the ground, the town close up, across pan 0 with the heading labels, and a
// preset (number 8) at the deepest zoom, where a few panorama pixels and its marker fill the picture.
BENCHMARK_CAPTURE(LiveViewRender, Ground, PtzPosition{180, 30, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LiveViewRender, Town, PtzPosition{110, 0, 3})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LiveViewRender, AcrossNorth, PtzPosition{350, -10, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LiveViewRender, PresetAtZoom30, PtzPosition{84, 40, 30})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LiveViewJpeg, Ground, PtzPosition{180, 30, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LiveViewJpeg, Town, PtzPosition{110, 0, 3})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LiveViewJpeg, AcrossNorth, PtzPosition{350, -10, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LiveViewJpeg, PresetAtZoom30, PtzPosition{84, 40, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(WholePanorama)->Unit(benchmark::kMillisecond);

}  // namespace
