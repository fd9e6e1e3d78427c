// CLIENT_SyncRequest to the simulated camera in this process over loopback, with a small reply (the progress
// the generation poll asks for once a second): each round trip timed on its own for the median and the 99th
// percentile, against a raw TCP echo of the same request bytes on loopback; and the requests per second one
// login handle carries when 1, 2 or 8 threads share it.
#include "BenchCamera.h"
#include "EchoServer.h"
#include "Morvane.h"
#include "Percentiles.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReplyCapacity = 5120;  // what the module gives the progress request
constexpr int kTimedRoundTrips = 20000;

BenchCamera* camera = nullptr;
int loginHandle = 0;
std::string request;

double MicrosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void SyncRequestRoundTrip(benchmark::State& state) {
    std::vector<char> reply(kReplyCapacity);
    std::vector<double> micros;
    micros.reserve(kTimedRoundTrips);
    int failures = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        failures += CLIENT_SyncRequest(loginHandle, request.c_str(), reply.data(), kReplyCapacity) == 0;
        micros.push_back(MicrosSince(start));
    }
    ReportPercentiles(state, micros);
    state.counters["failures"] = failures;
}

void RawEchoRoundTrip(benchmark::State& state) {
    EchoServer echo;
    const int socket = echo.Connect();
    std::vector<char> buffer(request.size());
    std::vector<double> micros;
    micros.reserve(kTimedRoundTrips);
    int failures = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        failures += !EchoRoundTrip(socket, request.data(), static_cast<int>(request.size()), buffer.data());
        micros.push_back(MicrosSince(start));
    }
    close(socket);
    ReportPercentiles(state, micros);
    state.counters["failures"] = failures;
}

void SharedLoginHandle(benchmark::State& state) {
    std::vector<char> reply(kReplyCapacity);
    int failures = 0;
    for (auto _ : state)
        failures += CLIENT_SyncRequest(loginHandle, request.c_str(), reply.data(), kReplyCapacity) == 0;
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = failures;  // summed over the threads
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchCamera server;
    camera = &server;
    loginHandle = server.Login();
    request = R"({"object":)" + std::to_string(server.Server().Services()->Ids().keloMiraControl) +
              R"(,"method":"keloMiraControl.getKeloMiraProgress","params":null})";
    std::vector<char> reply(kReplyCapacity);
    if (CLIENT_SyncRequest(loginHandle, request.c_str(), reply.data(), kReplyCapacity) == 0)
        BenchSetupFailed("the progress request failed");

    benchmark::RegisterBenchmark("request/syncRequest", SyncRequestRoundTrip)
        ->Iterations(kTimedRoundTrips)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("request/echo", RawEchoRoundTrip)
        ->Iterations(kTimedRoundTrips)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("request/sharedHandle", SharedLoginHandle)
        ->Threads(1)
        ->Threads(2)
        ->Threads(8)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CLIENT_Logout(loginHandle);
    return 0;
}
