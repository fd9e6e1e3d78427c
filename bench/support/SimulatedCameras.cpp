/*
 * Runs kelomira-camera processes around one temporary folder. Start writes the shared password and
 * scenario there, launches every camera with port 0 and a port file of its own, and only then
 * polls those files, so the cameras come up side by side. The request logs in the same folder are
 * what the two counters read later. File names number the cameras from 1, while cameras_ and
 * ports_ are indexed from 0.
 */
#include "SimulatedCameras.h"

#include "ProgramCpus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// One allowance for all cameras together, since Start runs a single clock over its whole waiting
// loop.
constexpr int kListenTimeoutMs = 20000;

bool WriteFile(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() &&
           file.setPermissions(permissions);
}

// 0 means no port yet: the file is missing, empty or holds no number, and Start asks again.
int ReadPort(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toInt();
}

}  // namespace

SimulatedCameras::~SimulatedCameras() {
    // All are asked to end before any is waited for, so they shut down side by side rather than
    // one after another.
    for (const auto& camera : cameras_)
        camera->terminate();
    for (const auto& camera : cameras_)
        if (!camera->waitForFinished(5000)) {
            camera->kill();
            camera->waitForFinished(5000);
        }
}

bool SimulatedCameras::Start(int count, const std::string& cpus, std::string* problem,
                             const SimulatedCameraKind& kind) {
    const QString scenario = folder_.filePath("scenario.json");
    if (!folder_.isValid() ||
        !WriteFile(PasswordFile(), QByteArray(Password()) + "\n", QFile::ReadOwner | QFile::WriteOwner) ||
        !WriteFile(scenario, QByteArray::fromStdString(kind.scenario),
                   QFile::ReadOwner | QFile::WriteOwner)) {
        *problem = "the cameras' files could not be written";
        return false;
    }
    for (int k = 0; k < count; ++k) {
        const QString name = QString::number(k + 1);
        auto camera = std::make_unique<QProcess>();
        camera->setStandardOutputFile(QProcess::nullDevice());
        camera->setStandardErrorFile(folder_.filePath("errors." + name));
        QStringList arguments{"--port",          "0",
                              "--port-file",     folder_.filePath("port." + name),
                              "--password-file", PasswordFile(),
                              "--scenario",      scenario,
                              "--request-log",   folder_.filePath("requests." + name)};
        if (kind.rtsp)
            arguments << "--rtsp-port"
                      << "0"
                      << "--rtsp-port-file" << folder_.filePath("rtsp." + name);
        camera->start(KELOMIRA_BIN_DIR "/kelomira-camera", arguments);
        if (!camera->waitForStarted(5000)) {
            *problem = "kelomira-camera did not start: " + camera->errorString().toStdString();
            return false;
        }
        // The camera is not in cameras_ yet: on a refusal its QProcess is destroyed on return,
        // which kills the program. Cameras started earlier stay in cameras_ until the object ends.
        if (!cpus.empty() && !PinProcess(static_cast<pid_t>(camera->processId()), cpus, problem))
            return false;
        cameras_.push_back(std::move(camera));
    }
    QElapsedTimer waited;
    waited.start();
    // Ports are taken in the order of starting, so ports_[k] belongs to cameras_[k].
    for (int k = 0; k < count; ++k) {
        const QString name = QString::number(k + 1);
        int port = 0;
        int rtspPort = 0;
        // The RTSP port is written after the device port, once the stream's server listens too.
        while ((port = ReadPort(folder_.filePath("port." + name))) == 0 ||
               (kind.rtsp && (rtspPort = ReadPort(folder_.filePath("rtsp." + name))) == 0)) {
            if (cameras_[static_cast<size_t>(k)]->state() != QProcess::Running ||
                waited.elapsed() > kListenTimeoutMs) {
                // The camera's standard error went to this file, so the message carries its own
                // words.
                QFile errors(folder_.filePath("errors." + name));
                errors.open(QIODevice::ReadOnly);
                *problem = "kelomira-camera " + name.toStdString() +
                           " did not listen: " + errors.readAll().toStdString();
                return false;
            }
            QThread::msleep(10);
        }
        ports_.push_back(port);
        if (kind.rtsp)
            rtspPorts_.push_back(rtspPort);
    }
    return true;
}

// Counts line ends, so an entry without its line end is left out; a log that cannot be opened adds
// nothing.
long SimulatedCameras::LoggedRequests() const {
    long requests = 0;
    for (size_t k = 0; k < cameras_.size(); ++k) {
        QFile log(folder_.filePath("requests." + QString::number(k + 1)));
        if (log.open(QIODevice::ReadOnly))
            requests += log.readAll().count('\n');
    }
    return requests;
}

// Counts the path wherever it stands in a log, so the result rests on a request's entry naming it
// once.
long SimulatedCameras::LoggedSnapshots() const {
    long snapshots = 0;
    for (size_t k = 0; k < cameras_.size(); ++k) {
        QFile log(folder_.filePath("requests." + QString::number(k + 1)));
        if (log.open(QIODevice::ReadOnly))
            snapshots += log.readAll().count("/snapshot.jpg");
    }
    return snapshots;
}
