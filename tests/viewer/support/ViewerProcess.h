#pragma once

// Runs kelomira-viewer as a person would, with its settings and data kept in a folder of the test's own.
#include <QByteArray>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "view/ViewLayout.h"

namespace viewer_test {

// The panorama of the one camera whose files are in images: each camera has a folder of its own there.
inline QString FindPanorama(const QString& images) {
    QDirIterator found(images, {"127.0.0.1_kelomira.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    return found.hasNext() ? found.next() : QString();
}

struct Finished {
    int exitCode = -1;
    bool inTime = false;
    QString output;
    QString errors;
};

class ViewerProcess {
public:
    explicit ViewerProcess(const QString& platform) {
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("QT_QPA_PLATFORM", platform);
        environment_.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        environment_.insert("XDG_DATA_HOME", home_.filePath("data"));
        environment_.insert("XDG_RUNTIME_DIR", home_.path());
        // The viewer runs GStreamer, whose GLib allocations LeakSanitizer's fast unwinder cannot trace past
        // GLib: the program's own suppressions leave them out (the video's tests check them in full).
        if (environment_.contains("LSAN_OPTIONS"))
            environment_.insert("LSAN_OPTIONS",
                                "suppressions=" KELOMIRA_SOURCE_DIR "/tests/lsan-programs.supp");
    }
    ~ViewerProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    void Set(const QString& name, const QString& value) { environment_.insert(name, value); }
    void Unset(const QString& name) { environment_.remove(name); }
    QString Home(const QString& name) const { return home_.filePath(name); }

    void Start(const QStringList& arguments) {
        process_.setProcessEnvironment(environment_);
        process_.start(KELOMIRA_BIN_DIR "/kelomira-viewer", arguments);
        process_.waitForStarted(5000);
    }

    Finished Wait(int timeoutMs) {
        Finished finished;
        finished.inTime = process_.waitForFinished(timeoutMs);
        finished.exitCode = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        finished.output = QString::fromLocal8Bit(process_.readAllStandardOutput());
        finished.errors = QString::fromLocal8Bit(process_.readAllStandardError());
        return finished;
    }

    Finished Run(const QStringList& arguments, int timeoutMs = 30000) {
        Start(arguments);
        return Wait(timeoutMs);
    }

    bool IsRunning() const { return process_.state() == QProcess::Running; }
    qint64 Pid() const { return process_.processId(); }

private:
    QTemporaryDir home_;
    QProcessEnvironment environment_;
    QProcess process_;
};

// Where the panel's parts are, from the frame of its view found on a picture.
struct PanelPlaces {
    QRect canvas;
    QRect generateButton;
    QRect positionButton, presetButton, tourButton;
    QRect slider;
    QRect side;  // where the preset and tour panels go
};

inline PanelPlaces PlacesInFrame(const QRect& frame) {
    const kelomira::Rect view{0, 0, frame.width(), frame.height()};
    const kelomira::ViewLayout layout = kelomira::LayoutView(view, {frame.width(), frame.height()});
    auto onScreen = [&](const kelomira::Rect& r) {
        return QRect(frame.left() + r.left, frame.top() + r.top, r.right - r.left, r.bottom - r.top);
    };
    PanelPlaces places;
    places.canvas = onScreen(layout.canvas);
    places.generateButton = onScreen(layout.generateButton);
    places.positionButton = onScreen(layout.rowButtons[0]);
    places.presetButton = onScreen(layout.rowButtons[1]);
    places.tourButton = onScreen(layout.rowButtons[2]);
    places.slider = onScreen(layout.slider);
    places.side = onScreen(layout.side);
    return places;
}

}  // namespace viewer_test
