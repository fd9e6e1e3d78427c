// The codec on the largest replies and requests the module exchanges: a table of 300 presets, 8 tours of 300
// points each, and a point request packed from a full 300-entry PointList; each against nlohmann::json::parse
// of the same text, the floor under any decoding of it.
#include "QrxJsonsdk.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// FullPointList writes this many entries into a PointList, so the value must not exceed the 300
// that its array holds.
constexpr int kEntries = 300;
constexpr int kTours = 8;

// Positions with fractions, as a camera reports them.
json Position(int i) {
    // Wrapping keeps the values in camera-like ranges while neighbours still differ. For i = 100:
    // 3700 % 3600 = 100 gives 10.25, 1300 % 900 = 400 gives 34.5, and 10 / 7.0 + 1 gives about
    // 2.43. The sevenths mostly have no short decimal form, so the text also carries long numbers.
    return json::array({(i * 37 % 3600) / 10.0 + 0.25, (i * 13 % 900) / 10.0 - 5.5, 1.0 + i % 30 / 7.0});
}

// As the camera sends it: compact, members in name order.
std::string PresetTableReply() {
    json table = json::array();
    for (int i = 1; i <= kEntries; ++i)
        table.push_back({{"Index", i},
                         {"Name", "Preset " + std::to_string(i)},
                         {"Enable", true},
                         {"Position", Position(i)}});
    return json{{"result", true}, {"params", {{"table", table}}}}.dump();
}

std::string TourTableReply() {
    json table = json::array();
    for (int t = 0; t < kTours; ++t) {
        json points = json::array();
        // Each tour starts 31 presets after the one before and wraps at 300: the last, t = 7,
        // starts at 217 and reaches index 0 at j = 83. Durations cycle through 5 to 14.
        for (int j = 0; j < kEntries; ++j)
            points.push_back(
                {{"PresetIndex", (t * 31 + j) % kEntries}, {"Duration", 5 + j % 10}, {"Speed", 7}});
        table.push_back({{"Name", "Tour " + std::to_string(t + 1)}, {"Enable", true}, {"Presets", points}});
    }
    return json{{"result", true}, {"params", {{"table", table}}}}.dump();
}

// Takes its numbers from Position, as the preset table does, but from i = 0 rather than 1.
// make_unique zeroes the fields not set here.
std::unique_ptr<PointList> FullPointList() {
    auto list = std::make_unique<PointList>();
    list->count = kEntries;
    list->objectId = 1234567;
    for (int i = 0; i < kEntries; ++i) {
        const json position = Position(i);
        for (int k = 0; k < 3; ++k)
            list->entries[i].position[k] = position[k].get<double>();
    }
    return list;
}

void ParsePresetTable(benchmark::State& state, std::string text) {
    auto list = std::make_unique<PointList>();
    for (auto _ : state) {
        // The list is reused across iterations, so a count of 300 left from the last one would
        // otherwise satisfy the check below even if nothing was parsed.
        list->count = 0;
        if (QRX_CLIENT_ParseData("PtzPreset", text.c_str(), list.get(), sizeof(PointList), nullptr) == 0 ||
            list->count != kEntries)
            state.SkipWithError("the preset table was not parsed");
        benchmark::DoNotOptimize(list->entries);
    }
}

void ParseTourTable(benchmark::State& state, std::string text) {
    auto tours = std::make_unique<PtzTourList>();
    for (auto _ : state) {
        if (QRX_CLIENT_ParseData("PtzTour", text.c_str(), tours.get(), sizeof(PtzTourList), nullptr) == 0 ||
            tours->count != kTours)
            state.SkipWithError("the tour table was not parsed");
        benchmark::DoNotOptimize(tours->tours);
    }
}

void PackPointList(benchmark::State& state, int capacity) {
    const std::unique_ptr<PointList> list = FullPointList();
    // Allocated once, before the loop, so the timing covers packing and not the allocation.
    std::vector<char> output(static_cast<size_t>(capacity));
    for (auto _ : state) {
        if (QRX_CLIENT_PacketData("getKeloMiraPoints", list.get(), sizeof(PointList), output.data(),
                                  capacity) == 0)
            state.SkipWithError("the point list was not packed");
        benchmark::DoNotOptimize(output.data());
    }
}

void NlohmannParse(benchmark::State& state, std::string text) {
    for (auto _ : state) {
        // The parsed tree is destroyed at the end of each iteration, so freeing it is timed along
        // with building it.
        json parsed = json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
}

std::string PackedPointRequest(int capacity) {
    const std::unique_ptr<PointList> list = FullPointList();
    // The vector starts zero-filled. If packing writes nothing, the buffer reads as an empty
    // string, which is how main notices the failure, since the return value is not looked at here.
    std::vector<char> output(static_cast<size_t>(capacity));
    QRX_CLIENT_PacketData("getKeloMiraPoints", list.get(), sizeof(PointList), output.data(), capacity);
    return output.data();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // 1048576 bytes, used both for this trial packing and for the timed one, so the check below
    // covers the same capacity.
    constexpr int kRequestCapacity = 1 << 20;
    const std::string presets = PresetTableReply();
    const std::string tours = TourTableReply();
    const std::string points = PackedPointRequest(kRequestCapacity);
    if (points.empty()) {
        std::fprintf(stderr, "the point list cannot be packed\n");
        return 2;
    }
    struct Case {
        const char* name;
        // Only refers to the strings in main; registering the benchmark stores its own copy of the
        // text.
        const std::string& text;
    };
    for (const Case& item : {Case{"presets", presets}, Case{"tours", tours}, Case{"points", points}})
        benchmark::RegisterBenchmark((std::string("codec/nlohmannParse/") + item.name).c_str(), NlohmannParse,
                                     item.text)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("codec/parse/presets", ParsePresetTable, presets)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("codec/parse/tours", ParseTourTable, tours)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("codec/pack/points", PackPointList, kRequestCapacity)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
