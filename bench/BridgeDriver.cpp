// The ONVIF bridge's figures, with the simulated camera's ONVIF face and the bridge in this process and a
// panel logged in to the bridge:
// - a click on the panorama until the AbsoluteMove arrives at the face, against the npm "onvif" client's own
//   absoluteMove round trip to the same face (bench/onvif-absolute-move.js, run here);
// - a sweep of the default grid, from the start of the generation until the camera is sent back, against the
//   sum of its moves' and snapshots' own times: each move of the sweep made again alone (AbsoluteMove, then
//   GetStatus as fast as it answers until the camera stands) and each snapshot fetched alone. The bridge has
//   its default settings but for the dwell after each stand: that is a wait the settings ask for cameras
//   whose picture trails their stop, and the simulator's picture does not.
//
// kelomira_bridge_driver --node-modules DIR [--out FILE] [--clicks N] [--bridge-settings FILE]: writes the
// figures as JSON.
#include "BenchPanel.h"
#include "OnvifBridge.h"
#include "canvas/ImageCanvas.h"
#include "generation/GenerateController.h"
#include "onvif/client/OnvifClient.h"
#include "toolkit/CSkinButton.h"
#include "view/KeloMiraDlg.h"
#include "view/ViewControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace kelomira;
using Clock = std::chrono::system_clock;

namespace {

constexpr const char* kBridgePassword = "benchmark bridge password";
constexpr int kTimeoutMs = 120000;

struct Options {
    std::string out;
    std::string nodeModules;
    std::string bridgeSettings;
    int clicks = 21;
};

double MillisBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The face's log entries of method after from, oldest first.
std::vector<camera::RequestLogEntry> EntriesSince(const camera::CameraServer& server,
                                                  const std::string& method, Clock::time_point from) {
    std::vector<camera::RequestLogEntry> found;
    for (const camera::RequestLogEntry& entry : server.RequestLog())
        if (entry.method == method && entry.time >= from)
            found.push_back(entry);
    return found;
}

// The generic position an AbsoluteMove asked for, from the face's log of its parameters.
camera::onvif::GenericPosition LoggedTarget(const nlohmann::json& params) {
    const auto number = [](const nlohmann::json& element, const char* attribute) {
        return std::stod(element.at(attribute).get<std::string>());
    };
    const nlohmann::json& position = params.at("Position");
    camera::onvif::GenericPosition target;
    target.x = number(position.at("PanTilt"), "x");
    target.y = number(position.at("PanTilt"), "y");
    target.zoom = number(position.at("Zoom"), "x");
    return target;
}

// The npm client's absoluteMove round trips to the face: their median in ms.
double PeerAbsoluteMoveMs(const Options& options, int onvifPort, int moves) {
    QProcess node;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ONVIF_PORT", QString::number(onvifPort));
    environment.insert("CAMERA_PASSWORD", BenchCamera::kPassword);
    environment.insert("NODE_PATH", QString::fromStdString(options.nodeModules));
    environment.insert("MOVES", QString::number(moves));
    node.setProcessEnvironment(environment);
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start("node", {KELOMIRA_BENCH_DIR "/onvif-absolute-move.js"});
    if (!node.waitForFinished(kTimeoutMs) || node.exitStatus() != QProcess::NormalExit ||
        node.exitCode() != 0)
        BenchSetupFailed("the npm onvif client's absoluteMove run failed");
    const nlohmann::json result =
        nlohmann::json::parse(node.readAllStandardOutput().toStdString(), nullptr, false);
    if (!result.is_object() || !result.contains("medianMs"))
        BenchSetupFailed("the npm onvif client's run wrote no median");
    return result["medianMs"].get<double>();
}

struct SweepTimes {
    double totalMs = 0;
    double ownMovesMs = 0;
    double ownSnapshotsMs = 0;
    int positions = 0;
};

// Generates through the panel's button, then makes each move and snapshot of the sweep again alone.
SweepTimes MeasureSweep(CKeloMiraDlg& view, BenchCamera& device) {
    SweepTimes times;
    const Clock::time_point start = Clock::now();
    view.Button(kGenerateButton)->click();
    if (!view.Controller()->IsGenerating())
        BenchSetupFailed("the sweep did not start");
    // The sweep ends with the camera sent back: then the panel asks for the panorama.
    if (!RunEventsUntil(
            [&] { return !view.Controller()->IsGenerating() && !view.Controller()->IsRetrieving(); },
            kTimeoutMs))
        BenchSetupFailed("the sweep did not end");
    const std::vector<camera::RequestLogEntry> moves =
        EntriesSince(device.Server(), "onvif.AbsoluteMove", start);
    if (moves.size() < 2)
        BenchSetupFailed("the sweep made no moves");
    // The last move sends the camera back once the panorama is encoded: the sweep's end.
    times.totalMs = MillisBetween(start, moves.back().time);
    times.positions = static_cast<int>(moves.size()) - 1;

    camera::onvif::OnvifClient::Options face;
    face.deviceUrl =
        "http://127.0.0.1:" + std::to_string(device.Server().OnvifPort()) + "/onvif/device_service";
    face.user = "admin";
    face.password = BenchCamera::kPassword;
    camera::onvif::OnvifClient client(std::move(face));
    if (!client.Connect())
        BenchSetupFailed("the driver's ONVIF client did not connect");
    const auto uri = client.GetSnapshotUri();
    if (!uri)
        BenchSetupFailed("no snapshot URI");
    for (int i = 0; i < times.positions; ++i) {
        const camera::onvif::GenericPosition target = LoggedTarget(moves[i].params);
        const Clock::time_point moveStart = Clock::now();
        if (!client.AbsoluteMove(target))
            BenchSetupFailed("a replayed move failed");
        for (;;) {
            const auto status = client.GetStatus();
            if (!status)
                BenchSetupFailed("GetStatus failed");
            if (!status->moving)
                break;
        }
        times.ownMovesMs += MillisBetween(moveStart, Clock::now());
        const Clock::time_point pictureStart = Clock::now();
        if (!client.FetchSnapshot(*uri))
            BenchSetupFailed("a snapshot failed");
        times.ownSnapshotsMs += MillisBetween(pictureStart, Clock::now());
    }
    return times;
}

Options ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0)
            options.out = argv[i + 1];
        else if (std::strcmp(argv[i], "--node-modules") == 0)
            options.nodeModules = argv[i + 1];
        else if (std::strcmp(argv[i], "--bridge-settings") == 0)
            options.bridgeSettings = argv[i + 1];
        else if (std::strcmp(argv[i], "--clicks") == 0)
            options.clicks = std::max(1, std::atoi(argv[i + 1]));
        else
            BenchSetupFailed(std::string("unknown option ") + argv[i]);
    }
    if (options.nodeModules.empty())
        BenchSetupFailed("--node-modules names where the npm onvif client is installed");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = ReadOptions(argc, argv);

    BenchCamera device({}, true);
    camera::OnvifBridgeRequest request;
    request.onvifUrl =
        "http://127.0.0.1:" + std::to_string(device.Server().OnvifPort()) + "/onvif/device_service";
    request.onvifPassword = BenchCamera::kPassword;
    request.password = kBridgePassword;
    QTemporaryDir scratch;
    const std::string noDwell = scratch.filePath("bridge.json").toStdString();
    std::ofstream(noDwell) << R"({"sweep": {"dwellMs": 0}})";
    request.settingsPath = options.bridgeSettings.empty() ? noDwell : options.bridgeSettings;
    std::string error;
    std::unique_ptr<camera::CameraServer> bridge = camera::StartOnvifBridge(std::move(request), &error);
    if (!bridge)
        BenchSetupFailed("the bridge did not start: " + error);

    BenchPanel panel(bridge->Port(), kBridgePassword, QSize(1920, 1080));
    CKeloMiraDlg& view = panel.View();
    const SweepTimes sweep = MeasureSweep(view, device);

    // Clicks spread over the canvas, each once the camera stands, timed until the face has the move.
    QWidget* canvas = view.Canvas();
    std::vector<double> clickToFace;
    for (int i = 0; i < options.clicks; ++i) {
        const QPoint at(canvas->width() * (2 * (i % 7) + 1) / 14, canvas->height() * (2 * (i % 3) + 1) / 6);
        RunEventsUntil([&] { return !device.Server().Services()->StatusNow().moving; }, 20000);
        const Clock::time_point clicked = Clock::now();
        QTest::mouseClick(panel.Host().windowHandle(), Qt::LeftButton, {}, canvas->mapTo(&panel.Host(), at));
        std::vector<camera::RequestLogEntry> arrived;
        if (!RunEventsUntil(
                [&] {
                    return !(arrived = EntriesSince(device.Server(), "onvif.AbsoluteMove", clicked)).empty();
                },
                10000))
            BenchSetupFailed("a click moved nothing");
        clickToFace.push_back(MillisBetween(clicked, arrived.front().time));
    }
    const double peerMs = PeerAbsoluteMoveMs(options, device.Server().OnvifPort(), options.clicks);

    const nlohmann::json figures = {
        {"bridge/click/toFace/median", Median(clickToFace)},
        {"bridge/click/toFace/max", *std::max_element(clickToFace.begin(), clickToFace.end())},
        {"bridge/click/peerAbsoluteMove/median", peerMs},
        {"bridge/sweep/total", sweep.totalMs},
        {"bridge/sweep/ownMoves", sweep.ownMovesMs},
        {"bridge/sweep/ownSnapshots", sweep.ownSnapshotsMs},
    };
    std::cerr << "the sweep: " << sweep.positions << " positions\n";
    const nlohmann::json document = {{"unit", "ms"}, {"figures", figures}};
    if (options.out.empty()) {
        std::cout << document.dump(2) << '\n';
    } else {
        std::ofstream(options.out) << document.dump(2) << '\n';
    }
    return 0;
}
