// Figures of the viewer's live video, each camera a kelomira-camera program of its own streaming H.264 over
// RTSP (640 x 360 at 15 a second):
// - latency: a live pane in video mode in this process, its picture repainted on each frame it takes, the
//   render time the camera wrote into the frame's timestamp blocks read back from the painted picture and
//   held against the system clock;
// - cost: the processor time of kelomira-viewer, one camera, live video on, against gst-launch-1.0 playing
//   the same stream with the same decoder into a fakesink over the same seconds;
// - sixteen streams: the same viewer as a 4 x 4 grid of sixteen cameras on a 3840 x 2160 screen.
//
// - idle: the one camera's viewer with its live picture off, the part of its cost that is not the video's.
//
// kelomira_video_driver [--out FILE] [--seconds S] [--frames N] [--program-cpus LIST] [--only WHAT]: writes
// the figures as JSON, times in microseconds, processor time in percent of one core; WHAT (latency, one,
// idle, grid) measures that alone. The viewer, gst-launch-1.0 and the
// cameras run on the CPUs of --program-cpus (default: the driver's own), the driver, its pane and the X
// server where the driver was started.
#include "LatencyPane.h"
#include "ProcessUsage.h"
#include "ProgramCpus.h"
#include "SimulatedCameras.h"
#include "ViewerProcess.h"
#include "XvfbServer.h"
#include "video/StreamPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kScreenWidth = 3840;
constexpr int kScreenHeight = 2160;
constexpr int kGridCameras = 16;
// One camera's window, its live picture the stream's own size (640 x 360 inside a pane of 642): the viewer's
// default window takes much of a large screen, and a pane scaled far up costs what its pixels cost.
const char* const kOneStreamGeometry = "650x720+0+0";
constexpr int kSettleMs = 3000;
constexpr int kTimeoutMs = 60000;
// With no live picture asked for this long, every pane plays its stream: pictures come 5 a second until then.
constexpr int kQuietMs = 2000;
constexpr int kFirstPictureMs = 10000;
const char* const kStreamScenario = R"({"panorama": {"ready": true}})";
const char* const kTimestampScenario =
    R"({"panorama": {"ready": true}, "stream": {"timestampBlocks": true}})";

struct Options {
    std::string out;
    int seconds = 20;
    int frames = 450;
    std::string programCpus;
    std::string only;
};

struct DriverFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Pin(qint64 pid, const std::string& cpus) {
    std::string problem;
    if (!cpus.empty() && !PinProcess(static_cast<pid_t>(pid), cpus, &problem))
        throw DriverFailed(problem);
}

std::unique_ptr<SimulatedCameras> StartCameras(int count, const char* scenario, const Options& options) {
    auto cameras = std::make_unique<SimulatedCameras>();
    std::string problem;
    if (!cameras->Start(count, options.programCpus, &problem, SimulatedCameraKind{scenario, true}))
        throw DriverFailed(problem);
    return cameras;
}

nlohmann::json MeasureLatency(const Options& options) {
    const auto camera = StartCameras(1, kTimestampScenario, options);
    LatencyPane pane(camera->Ports().front(), camera->RtspPorts().front(), SimulatedCameras::Password());
    std::string problem;
    // On X11 the pane hears of the frames its window shows a few times a second, and measures those.
    const int timeoutMs =
        std::max(kTimeoutMs, options.frames * kelomira::viewer::CStreamPlayer::kPresentedNewsEveryMs * 2);
    const auto latency = pane.Measure(options.frames, timeoutMs, &problem);
    if (!latency)
        throw DriverFailed(problem);
    return {{"video/latency/p50", latency->medianMs * 1000},
            {"video/latency/p99", latency->p99Ms * 1000},
            {"video/latency/frames", latency->frames},
            {"video/latency/unread", latency->unread}};
}

// kelomira-viewer in live-video mode with a tab or a cell for each camera.
class VideoViewer {
public:
    VideoViewer(const SimulatedCameras& cameras, bool grid, const Options& options,
                const char* rate = "video")
        : process_("xcb"), cpus_(options.programCpus) {
        QStringList arguments{"--image-dir", process_.Home("images"), "--live-rate", rate};
        if (grid)
            arguments << "--layout"
                      << "grid"
                      << "-geometry" << QString("%1x%2+0+0").arg(kScreenWidth).arg(kScreenHeight);
        else
            arguments << "-geometry" << kOneStreamGeometry;
        for (const int port : cameras.Ports())
            arguments << "--camera" << QString("127.0.0.1:%1").arg(port);
        arguments << "--password-file" << cameras.PasswordFile();
        process_.Start(arguments);
        if (!process_.IsRunning())
            throw DriverFailed("kelomira-viewer did not start");
        Pin(process_.Pid(), cpus_);
    }

    qint64 Pid() const { return process_.Pid(); }
    void Repin() const { Pin(process_.Pid(), cpus_); }

    // Until the cameras have been asked for no live picture for a while: every pane plays its stream.
    void WaitForVideo(const SimulatedCameras& cameras) {
        QElapsedTimer waited;
        waited.start();
        QElapsedTimer quiet;
        quiet.start();
        long snapshots = -1;
        // A pane asks for pictures until its first frame: the first one is waited for, within reason.
        while (quiet.elapsed() < kQuietMs || (snapshots <= 0 && waited.elapsed() < kFirstPictureMs)) {
            if (waited.elapsed() > kTimeoutMs)
                throw DriverFailed("the viewer went on asking for live pictures: no video");
            if (!process_.IsRunning())
                throw DriverFailed("kelomira-viewer ended: " + process_.Wait(0).errors.toStdString());
            const long now = cameras.LoggedSnapshots();
            if (now != snapshots) {
                snapshots = now;
                quiet.start();
            }
            QThread::msleep(100);
        }
    }

private:
    viewer_test::ViewerProcess process_;
    std::string cpus_;
};

// gst-launch-1.0 playing a camera's stream as the viewer's player does, decoded into a fakesink.
class ReferencePlayer {
public:
    ReferencePlayer(int rtspPort, const std::string& cpus) {
        const QString location = QString("location=rtsp://admin:%1@127.0.0.1:%2/stream")
                                     .arg(QString::fromLatin1(SimulatedCameras::Password()))
                                     .arg(rtspPort);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start("gst-launch-1.0",
                       {"-q", "rtspsrc", location, "latency=40", "!", "rtph264depay", "!", "h264parse", "!",
                        "avdec_h264", "thread-type=slice", "!", "fakesink", "sync=false"});
        if (!process_.waitForStarted(5000))
            throw DriverFailed("gst-launch-1.0 did not start: " + process_.errorString().toStdString());
        Pin(process_.processId(), cpus);
    }
    ~ReferencePlayer() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    qint64 Pid() const { return process_.processId(); }
    void CheckRunning() {
        if (process_.state() != QProcess::Running)
            throw DriverFailed("gst-launch-1.0 ended: " + process_.readAllStandardError().toStdString());
    }

private:
    QProcess process_;
};

// A pane that fell back to pictures during the seconds measured was not playing its stream throughout.
void CheckNoPictures(const SimulatedCameras& cameras, long before) {
    if (cameras.LoggedSnapshots() != before)
        throw DriverFailed("the viewer asked for live pictures while measured: its video stopped");
}

// Percent of one core each process used over the same seconds.
std::vector<double> ProcessorPercent(const std::vector<qint64>& pids, int seconds) {
    std::vector<double> before;
    for (const qint64 pid : pids)
        before.push_back(ProcessorSeconds(static_cast<pid_t>(pid)).value_or(-1));
    QElapsedTimer clock;
    clock.start();
    QThread::sleep(static_cast<unsigned long>(seconds));
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::vector<double> percent;
    for (size_t k = 0; k < pids.size(); ++k) {
        const auto after = ProcessorSeconds(static_cast<pid_t>(pids[k]));
        if (!after || before[k] < 0)
            throw DriverFailed("a program's processor time could not be read");
        percent.push_back((*after - before[k]) / elapsed * 100);
    }
    return percent;
}

nlohmann::json MeasureOneStream(const Options& options) {
    const auto camera = StartCameras(1, kStreamScenario, options);
    VideoViewer viewer(*camera, false, options);
    viewer.WaitForVideo(*camera);
    ReferencePlayer reference(camera->RtspPorts().front(), options.programCpus);
    QThread::msleep(kSettleMs);
    reference.CheckRunning();
    viewer.Repin();  // any thread started since
    const long snapshots = camera->LoggedSnapshots();
    const auto percent = ProcessorPercent({viewer.Pid(), reference.Pid()}, options.seconds);
    reference.CheckRunning();
    CheckNoPictures(*camera, snapshots);
    return {{"video/cpu/oneStream", percent[0]}, {"video/cpu/gstLaunch", percent[1]}};
}

// The same window with its live picture off: the panel's canvas, its polls and the window's own upkeep.
nlohmann::json MeasureIdle(const Options& options) {
    const auto camera = StartCameras(1, kStreamScenario, options);
    VideoViewer viewer(*camera, false, options, "0");
    QThread::msleep(kQuietMs + kSettleMs);
    viewer.Repin();
    const auto percent = ProcessorPercent({viewer.Pid()}, options.seconds);
    return {{"video/cpu/idle", percent[0]}};
}

nlohmann::json MeasureSixteenStreams(const Options& options) {
    const auto cameras = StartCameras(kGridCameras, kStreamScenario, options);
    VideoViewer viewer(*cameras, true, options);
    viewer.WaitForVideo(*cameras);
    QThread::msleep(kSettleMs);
    viewer.Repin();
    const long snapshots = cameras->LoggedSnapshots();
    const auto percent = ProcessorPercent({viewer.Pid()}, options.seconds);
    CheckNoPictures(*cameras, snapshots);
    return {{"video/cpu/sixteenStreams", percent[0]}};
}

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0)
            options.out = argv[i + 1];
        else if (std::strcmp(argv[i], "--seconds") == 0)
            options.seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--frames") == 0)
            options.frames = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--program-cpus") == 0)
            options.programCpus = argv[i + 1];
        else if (std::strcmp(argv[i], "--only") == 0)
            options.only = argv[i + 1];
        else
            return false;
    }
    const std::string& only = options.only;
    return argc % 2 == 1 &&
           (only.empty() || only == "latency" || only == "one" || only == "idle" || only == "grid");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::cerr << "usage: kelomira_video_driver [--out FILE] [--seconds S] [--frames N] "
                     "[--program-cpus LIST] [--only latency|one|idle|grid]\n";
        return 2;
    }
    XvfbServer server;
    std::string problem;
    if (!server.Start(kScreenWidth, kScreenHeight, &problem)) {
        std::cerr << "benchmark setup failed: " << problem << '\n';
        return 2;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    nlohmann::json figures;
    try {
        const auto wanted = [&options](const char* what) {
            return options.only.empty() || options.only == what;
        };
        if (wanted("latency")) {
            std::cout << "latency, " << options.frames << " frames\n" << std::flush;
            figures.update(MeasureLatency(options));
        }
        if (wanted("one")) {
            std::cout << "one stream against gst-launch-1.0\n" << std::flush;
            figures.update(MeasureOneStream(options));
        }
        if (wanted("idle")) {
            std::cout << "the same window, its live picture off\n" << std::flush;
            figures.update(MeasureIdle(options));
        }
        if (wanted("grid")) {
            std::cout << kGridCameras << " streams in a grid\n" << std::flush;
            figures.update(MeasureSixteenStreams(options));
        }
    } catch (const DriverFailed& failure) {
        std::cerr << "benchmark setup failed: " << failure.what() << '\n';
        return 2;
    }
    if (figures.contains("video/cpu/oneStream"))
        figures["video/cpu/oneStreamTimesSixteen"] =
            figures["video/cpu/oneStream"].get<double>() * kGridCameras;
    const nlohmann::json document = {{"unit", "us"}, {"figures", figures}};
    if (options.out.empty())
        std::cout << document.dump(2) << '\n';
    else
        std::ofstream(options.out) << document.dump(2) << '\n';
    return 0;
}
