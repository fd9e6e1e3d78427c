#include "XServer.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace soak {

CXServer::~CXServer() {
    Stop();
}

bool CXServer::Start(const QString& logPath, QString* problem) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            *problem = QString(tool) + " is missing: scripts/test installs it from scripts/packages.txt";
            return false;
        }
    // Servers that others start at the same moment may pick the same display: try again on another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (StartServer(logPath, problem) && Run("xdotool", {"getdisplaygeometry"}).trimmed() == "1280 800")
            return true;
        *problem = "Xvfb on " + display_ + " does not answer";
        Stop();
    }
    return false;
}

bool CXServer::StartServer(const QString& logPath, QString* problem) {
    server_.setStandardErrorFile(logPath, QIODevice::Append);
    // Xvfb picks a free display and writes its number to standard output once it serves.
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!server_.waitForStarted(5000)) {
        *problem = "Xvfb did not start";
        return false;
    }
    QString number;
    QElapsedTimer clock;
    clock.start();
    while (!number.contains('\n') && clock.elapsed() < 10000) {
        server_.waitForReadyRead(100);
        number += QString::fromLatin1(server_.readAllStandardOutput());
    }
    if (!number.contains('\n')) {
        *problem = "Xvfb did not say which display it serves";
        return false;
    }
    display_ = ":" + number.trimmed();
    return true;
}

void CXServer::Stop() {
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    if (!server_.waitForFinished(5000))
        server_.kill();
    server_.waitForFinished(5000);
}

QByteArray CXServer::Run(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    client.setProcessEnvironment(environment);
    client.start(program, arguments);
    if (!client.waitForFinished(timeoutMs)) {
        client.kill();
        client.waitForFinished(1000);
    }
    return client.readAllStandardOutput();
}

QImage CXServer::Screen() {
    return QImage::fromData(Run("import", {"-window", "root", "png:-"}), "PNG");
}

void CXServer::MoveTo(QPoint at) {
    Run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
}

void CXServer::Click(QPoint at) {
    MoveTo(at);
    Run("xdotool", {"click", "1"});
}

void CXServer::Drag(QPoint from, QPoint to) {
    MoveTo(from);
    Run("xdotool", {"mousedown", "1"});
    constexpr int kSteps = 6;
    for (int step = 1; step <= kSteps; ++step)
        MoveTo(from + (to - from) * step / kSteps);
    Run("xdotool", {"mouseup", "1"});
}

void CXServer::Key(const QString& keys) {
    Run("xdotool", {"key", "--clearmodifiers", keys});
}

}  // namespace soak
