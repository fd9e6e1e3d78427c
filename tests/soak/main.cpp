// kelomira_soak: runs kelomira-viewer with two built-in cameras in a private X server and works its window
// as a person would, cycle after cycle, while it samples from outside what the viewer holds: resident
// memory, open file descriptors and threads. Prints a summary and exits 1 on a leak or on an action that
// did not take effect. scripts/soak runs it; the test suite runs a one-minute version.
#include "CameraRequests.h"
#include "ProcessProbe.h"
#include "SoakVerdict.h"
#include "ViewerActions.h"
#include "XServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace soak;

namespace {

// Sets the cameras the viewer is started with, the tabs waited for and the turn of the tabs. The
// vector of request logs in main must have as many entries, as it is indexed by tab.
constexpr int kCameras = 2;
// Short generations, so that a cycle takes its generation to the end in a few seconds.
constexpr const char* kScenario = R"({"panorama": {"ready": true, "durationMs": 2000}})";

// Samples the viewer every interval on a thread of its own, whatever the actions are doing.
class CSampler {
public:
    // The clock starts before the thread, which reads it for its first sample.
    CSampler(pid_t pid, int intervalMs) : pid_(pid), intervalMs_(intervalMs) {
        clock_.start();
        thread_ = std::thread([this] { Run(); });
    }
    // The thread uses this object's fields, so it has to end before they go; destroying a
    // std::thread that was not joined would end the program.
    ~CSampler() {
        stop_ = true;
        thread_.join();
    }
    double Seconds() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }
    // Called from the sampling thread and, through RestSamples, from the main one. It leaves
    // samples_ alone and so takes no lock; samples at rest do not enter the run's list.
    std::optional<ProcessSample> SampleNow() const { return SampleProcess(pid_, Seconds()); }
    std::vector<ProcessSample> Samples() const {
        // Hands out a copy made under the lock, since the thread may be appending and moving the
        // vector's storage at the same time.
        std::lock_guard lock(mutex_);
        return samples_;
    }

private:
    void Run() {
        while (!stop_) {
            // A sample that cannot be taken is left out and the loop goes on. Reading the process
            // happens outside the lock, which is held just for the append.
            if (const auto sample = SampleNow()) {
                std::lock_guard lock(mutex_);
                samples_.push_back(*sample);
            }
            // Waits in steps of 50 ms so that the destructor need not sit through a whole
            // interval. The interval is rounded up to the next step, 120 ms to 150, and the time
            // spent sampling comes on top, which is why samples carry their own time.
            for (int waited = 0; waited < intervalMs_ && !stop_; waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    pid_t pid_;
    int intervalMs_;
    QElapsedTimer clock_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<ProcessSample> samples_;
    std::thread thread_;
};

// A few samples with the viewer at rest, a little apart.
std::vector<ProcessSample> RestSamples(const CSampler& sampler) {
    std::vector<ProcessSample> samples;
    // Gives what the last action set off time to settle. With the four pauses below, this adds
    // about 3.5 s to each cycle.
    QThread::msleep(1500);
    for (int k = 0; k < 4; ++k) {
        if (const auto sample = sampler.SampleNow())
            samples.push_back(*sample);
        QThread::msleep(500);
    }
    return samples;
}

// One cycle on one tab: every action the soak repeats.
bool RunCycle(CViewerActions& actions, CCameraRequests& camera, int tab, int cycle) {
    // The first action that fails ends the cycle, so Failure() holds its reason. The order
    // matters: Rest brings back the view box that Generate waits for, StepSizes leaves the compact
    // panel that ShrinkAndRestoreWindow expects, and the last Rest prepares for the samples at
    // rest.
    return actions.SelectTab(tab) && actions.ClickCanvas(camera, cycle) && actions.DragBox(camera, cycle) &&
           actions.CallPresets(camera, cycle) && actions.StartAndStopTour(camera) && actions.Rest() &&
           actions.Generate(camera) && actions.StepSizes() && actions.ShrinkAndRestoreWindow() &&
           actions.LogOutAndIn(camera) && actions.Rest();
}

// Writes the warm-up too, marked 0 in the last column. Descriptors and threads are the full
// counts, pooled threads included, so they can vary where the levels at rest do not. A file that
// cannot be opened gives a message and leaves the verdict as it is.
void WriteSamples(const QString& path, const std::vector<ProcessSample>& samples, double measuredFrom) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "kelomira_soak: cannot write %s\n", qPrintable(path));
        return;
    }
    file.write("seconds,rss_kib,pss_kib,fds,threads,measured\n");
    for (const ProcessSample& s : samples)
        file.write(QString("%1,%2,%3,%4,%5,%6\n")
                       .arg(s.seconds, 0, 'f', 1)
                       .arg(s.rssKiB)
                       .arg(s.pssKiB)
                       .arg(s.fds)
                       .arg(s.threads)
                       .arg(s.seconds >= measuredFrom ? 1 : 0)
                       .toLatin1());
}

void PrintSummary(const SoakVerdict& verdict, int cycles, double seconds, double warmUp,
                  const std::vector<CCameraRequests>& cameras) {
    // fromSeconds is where the measuring began, while warmUp is the time asked for; the first is
    // later because the baseline waits for the end of a cycle.
    const SoakFigures& f = verdict.figures;
    std::printf("soak: %d cycles in %.0f s; warm-up %.0f s (the first cycle at rest after %.0f s)\n", cycles,
                seconds, f.fromSeconds, warmUp);
    for (std::size_t k = 0; k < cameras.size(); ++k) {
        const CCameraRequests& c = cameras[k];
        std::printf(
            "  camera %zu: %d requests; %d moves, %d preset calls, %d tour starts, %d generations, "
            "%d downloads, %d log-ins\n",
            k + 1,
            [&] {
                int all = 0;
                for (const auto& [method, count] : c.Counts())
                    all += count;
                return all;
            }(),
            c.Count("ptz.moveAbsolutely"),
            [&] {
                int calls = 0;
                // Presets 1 to 12 are those CallPresets can reach, eight on the first page and
                // four on the second.
                for (int preset = 1; preset <= 12; ++preset)
                    calls += c.CountCommand("GotoPreset", preset);
                return calls;
            }(),
            c.CountCommand("StartTour", 1), c.Count("keloMiraControl.startGenerateKeloMira"),
            c.Count("http.get"), c.Count("login"));
    }
    std::printf("  measured %.0f s to %.0f s: %zu samples, windows of %.0f s\n", f.fromSeconds, f.toSeconds,
                f.samples, f.windowSeconds);
    // The 2048 in the text repeats the default of SoakLimits::rssGrowthKiB, which main uses by
    // passing no limits. The two have to change together.
    std::printf(
        "  RSS  first window %ld KiB, last window %ld KiB: growth %+ld KiB (limit 2048); "
        "Theil-Sen slope %+.0f KiB/h; range %ld to %ld KiB\n",
        f.rssFirstKiB, f.rssLastKiB, f.rssGrowthKiB, f.rssSlopeKiBPerHour, f.rssMinKiB, f.rssMaxKiB);
    std::printf("  PSS  first window %ld KiB, last window %ld KiB: growth %+ld KiB\n", f.pssFirstKiB,
                f.pssLastKiB, f.pssLastKiB - f.pssFirstKiB);
    std::printf(
        "  at rest, outside Qt's thread pools: after the warm-up %d fds, %d threads (and up to %d pooled); "
        "at the end %d fds, %d threads (and up to %d pooled)\n",
        f.baseline.fds, f.baseline.threads, f.baseline.pooledThreads, f.end.fds, f.end.threads,
        f.end.pooledThreads);
    for (const std::string& failure : verdict.failures)
        std::printf("  LEAK: %s\n", failure.c_str());
    std::printf("soak: %s\n", verdict.passed ? "passed" : "FAILED");
}

}  // namespace

// Exits 0 when the soak passed, 1 when it failed or could not start, and 2 when the times make no
// sense.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Works kelomira-viewer with two built-in cameras in a private X server and checks it for leaks.");
    parser.addHelpOption();
    const QCommandLineOption minutes("minutes", "How long the soak runs, warm-up included (default 1).", "M",
                                     "1");
    const QCommandLineOption warmUp("warm-up",
                                    "Seconds left out of the verdict at the start (default: a quarter of the "
                                    "run, at most 300).",
                                    "S");
    const QCommandLineOption samplesFile("samples", "Write every sample to FILE as CSV.", "FILE");
    const QCommandLineOption interval("interval", "Milliseconds between samples (default 2000).", "MS",
                                      "2000");
    const QCommandLineOption under(
        "under",
        "Start the viewer under PROGRAM, such as heaptrack, to find what grows; the "
        "figures are then PROGRAM's.",
        "PROGRAM");
    parser.addOptions({minutes, warmUp, samplesFile, interval, under});
    parser.process(application);
    const double runSeconds = parser.value(minutes).toDouble() * 60;
    // The default of 1 minute gives a warm-up of 15 s; 30 minutes would give 450 s and are held to
    // 300.
    const double warmUpSeconds =
        parser.isSet(warmUp) ? parser.value(warmUp).toDouble() : std::min(300.0, runSeconds / 4);
    // A number of minutes that cannot be read converts to 0 and is turned away here as well.
    if (runSeconds <= 0 || warmUpSeconds < 0 || warmUpSeconds >= runSeconds) {
        std::fprintf(stderr, "kelomira_soak: the run must be longer than its warm-up\n");
        return 2;
    }

    QTemporaryDir home;
    // The directory holds the logs and the picture of a failure, so it must outlive a failed run;
    // it is removed at the end when the verdict is a pass.
    home.setAutoRemove(false);
    // Declared before the viewer, so the X server is destroyed after it.
    CXServer x;
    QString problem;
    if (!x.Start(home.filePath("xvfb.err"), &problem)) {
        std::fprintf(stderr, "kelomira_soak: %s\n", qPrintable(problem));
        return 1;
    }

    QProcess viewer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", x.Display());
    // Directories of the run's own keep the viewer away from the settings and data of whoever
    // starts the soak.
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", home.path());
    viewer.setProcessEnvironment(environment);
    // To files: an unread pipe would fill and stall the viewer.
    viewer.setStandardOutputFile(home.filePath("viewer.out"));
    viewer.setStandardErrorFile(home.filePath("viewer.err"));
    // Without --under the list starts empty and the viewer's path becomes its first entry. With
    // it, the program comes first, then its own arguments, then the viewer's command line.
    QStringList command = parser.value(under).split(' ', Qt::SkipEmptyParts);
    command << KELOMIRA_BIN_DIR "/kelomira-viewer"
            << "--built-in-cameras" << QString::number(kCameras) << "--request-log"
            << home.filePath("requests.log") << "--image-dir" << home.filePath("images")
            << "--camera-scenario"
            << kScenario
            // The actions' sizes are made for a window that starts small, at the screen's corner.
            << "-geometry"
            << "800x246+0+0";
    // start takes the list by reference, so it sees it after takeFirst has removed the program.
    viewer.start(command.takeFirst(), command);
    if (!viewer.waitForStarted(5000)) {
        std::fprintf(stderr, "kelomira_soak: the viewer did not start\n");
        return 1;
    }
    std::vector<CCameraRequests> cameras{CCameraRequests(home.filePath("requests.log")),
                                         CCameraRequests(home.filePath("requests.log.2"))};

    // The process id exists once the viewer has started, hence after waitForStarted. Being
    // declared after the viewer, the sampler is also stopped before the viewer's object is
    // destroyed.
    CSampler sampler(static_cast<pid_t>(viewer.processId()), parser.value(interval).toInt());
    CViewerActions actions(x);
    bool acted = actions.WaitForWindow(kCameras, 30000);
    int cycles = 0;
    // Negative until the baseline is taken; afterwards it is the time from which samples count.
    double baselineAt = -1;
    RestLevel baseline, end;
    while (acted) {
        const int tab = cycles % kCameras;
        acted = RunCycle(actions, cameras[tab], tab, cycles) && viewer.state() == QProcess::Running;
        if (!acted)
            break;
        ++cycles;
        const std::vector<ProcessSample> rest = RestSamples(sampler);
        // The first cycle to end after the warm-up gives the baseline, and the first later one to
        // end after runSeconds gives the end. The else keeps them in different cycles, so at least
        // one whole cycle lies between them even when the run is short. The run therefore goes
        // past the time asked for until its current cycle is done.
        if (baselineAt < 0 && sampler.Seconds() >= warmUpSeconds) {
            // The measuring starts at the first sample at rest, or at the present time if none
            // could be taken.
            baselineAt = rest.empty() ? sampler.Seconds() : rest.front().seconds;
            baseline = QuietestOf(rest);
        } else if (baselineAt >= 0 && sampler.Seconds() >= runSeconds) {
            end = QuietestOf(rest);
            break;
        }
    }

    if (!acted) {
        const QString shot = home.filePath("failure.png");
        // The picture is taken before the viewer is killed, while its window can still be seen.
        actions.Screen().save(shot);
        QString what = actions.Failure();
        // When the viewer has ended, the action's own message would merely describe a consequence,
        // so the exit is reported in its place.
        if (viewer.state() != QProcess::Running)
            what = viewer.exitStatus() == QProcess::CrashExit
                       ? "the viewer crashed"
                       : QString("the viewer ended with exit code %1").arg(viewer.exitCode());
        std::printf(
            "soak: FAILED after %d cycles: %s\n  the screen is in %s, the viewer's output and the "
            "cameras' request logs beside it\n",
            cycles, qPrintable(what), qPrintable(shot));
        viewer.kill();
        viewer.waitForFinished(5000);
        return 1;
    }
    // Copied before the viewer is told to quit, so that shutting down does not enter the figures.
    const std::vector<ProcessSample> samples = sampler.Samples();
    if (parser.isSet(samplesFile))
        WriteSamples(parser.value(samplesFile), samples, baselineAt);

    // Ctrl+Q quits; the viewer logs out of both cameras on its way.
    x.Key("ctrl+q");
    // Exit status and code mean something once the process has finished, so the wait comes first
    // in the condition.
    const bool quit = viewer.waitForFinished(15000) && viewer.exitStatus() == QProcess::NormalExit &&
                      viewer.exitCode() == 0;
    // Read once more after the viewer's end, so that the summary has the final counts.
    for (CCameraRequests& camera : cameras)
        camera.Refresh();

    // Judged from baselineAt and not from warmUpSeconds, so the memory figures begin where the
    // level at rest was taken.
    SoakVerdict verdict = JudgeSoak(samples, baselineAt, baseline, end);
    // An unclean quit fails the run even when the figures are good, and is added to whatever
    // failures they gave.
    if (!quit) {
        verdict.passed = false;
        verdict.failures.push_back("the viewer did not quit cleanly on Ctrl+Q");
    }
    PrintSummary(verdict, cycles, sampler.Seconds(), warmUpSeconds, cameras);
    if (verdict.passed)
        home.remove();
    else
        std::printf("  the viewer's output and the cameras' request logs are in %s\n",
                    qPrintable(home.path()));
    return verdict.passed ? 0 : 1;
}
