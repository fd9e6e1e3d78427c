#include "XServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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
    // Servers that pick a free display themselves (-displayfd alone) can pick the same one when started at
    // the same moment, as other X tests on the machine do, counting up from 0. The soak names its display,
    // high and apart from theirs, and moves on to the next when that one is taken.
    const int first = 200 + static_cast<int>(QCoreApplication::applicationPid() % 500);
    for (int display = first; display < first + 20; ++display) {
        if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(display)))
            continue;
        if (StartServer(display, logPath) && Run("xdotool", {"getdisplaygeometry"}).trimmed() == "1280 800")
            return true;
        Stop();
    }
    *problem = QString("no X server would start on the displays :%1 to :%2").arg(first).arg(first + 19);
    return false;
}

bool CXServer::StartServer(int display, const QString& logPath) {
    display_ = ":" + QString::number(display);
    server_.setStandardErrorFile(logPath, QIODevice::Append);
    // Xvfb writes the display's number to standard output once it serves, and ends when the display is
    // taken. Without -noreset it starts afresh whenever its last client leaves, as each xdotool does, and
    // refuses whoever connects meanwhile.
    server_.start(
        "Xvfb", {display_, "-displayfd", "1", "-noreset", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!server_.waitForStarted(5000))
        return false;
    QString number;
    QElapsedTimer clock;
    clock.start();
    while (!number.contains('\n') && server_.state() == QProcess::Running && clock.elapsed() < 10000) {
        server_.waitForReadyRead(100);
        number += QString::fromLatin1(server_.readAllStandardOutput());
    }
    return number.trimmed() == QString::number(display) && server_.state() == QProcess::Running;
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
