#pragma once

// A private X server (Xvfb) for a test, with the X clients that drive it (xdotool) and read it (import).
#include "ViewerProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace viewer_test {

inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs = 100) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(pollMs);
    }
    return true;
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// For a failure's message: whether the viewer still runs, and what it wrote on standard error (a sanitizer's
// report, say).
inline std::string ViewerState(ViewerProcess& viewer) {
    const Finished now = viewer.Wait(0);
    const std::string state = viewer.IsRunning()
                                  ? "the viewer still runs"
                                  : "the viewer ended, exit code " + std::to_string(now.exitCode);
    return state + "; it wrote:\n" + now.errors.toStdString();
}

class RealXServer : public ::testing::Test {
protected:
    explicit RealXServer(QSize screen = QSize(1280, 800)) : screen_(screen) {}

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
                << tool << " is missing: scripts/test installs it from scripts/packages.txt";
        // Xvfb picks a free display and writes its number to standard output once it serves. Without
        // -noreset it starts afresh whenever its last client leaves, as each import does, and refuses a
        // viewer that connects just then.
        const QString size = QString("%1x%2x24").arg(screen_.width()).arg(screen_.height());
        xserver_.start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", size, "-nolisten", "tcp"});
        ASSERT_TRUE(xserver_.waitForStarted(5000));
        ASSERT_TRUE(WaitFor(
            [&] {
                xserver_.waitForReadyRead(100);
                display_ += QString::fromLatin1(xserver_.readAllStandardOutput());
                return display_.contains('\n');
            },
            10000))
            << "Xvfb did not start";
        display_ = ":" + display_.trimmed();
    }

    void TearDown() override {
        xserver_.terminate();
        xserver_.waitForFinished(5000);
    }

    // Runs an X client on the test's display and gives its standard output.
    QByteArray OnDisplay(const QString& program, const QStringList& arguments) {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display_);
        client.setProcessEnvironment(environment);
        client.start(program, arguments);
        client.waitForFinished(10000);
        return client.readAllStandardOutput();
    }

    QImage Screen() { return QImage::fromData(OnDisplay("import", {"-window", "root", "png:-"}), "PNG"); }

    void Click(const QPoint& at, int clicks = 1) {
        OnDisplay("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        OnDisplay("xdotool", {"click", "--repeat", QString::number(clicks), "--delay", "80", "1"});
    }

    void Keys(const QString& keys) { OnDisplay("xdotool", {"key", "--clearmodifiers", keys}); }

    QSize screen_;
    QProcess xserver_;
    QString display_;
};

}  // namespace viewer_test
