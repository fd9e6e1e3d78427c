#pragma once

#include "CameraAddress.h"
#include "HostTexts.h"
#include "ViewerSettings.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelomira::viewer {

struct ViewerOptions {
    QList<CameraAddress> cameras;
    QStringList snapshotUrls;   // the live picture of cameras[k]; empty: the camera's own
    QStringList streamUrls;     // the video of cameras[k]; empty: the one the camera names
    bool camerasNamed = false;  // --camera or --onvif was given, even if no address in it was usable
    // How many simulated cameras the viewer runs inside itself: one without --camera or --onvif, none with
    // either, unless --built-in-cameras says.
    int builtInCameras = 1;
    bool builtInCamerasNamed = false;  // --built-in-cameras was given
    QString user = "admin";
    QString passwordFile;
    QString imageDirectory;                // empty: the default
    std::optional<TextLanguage> language;  // empty: the remembered one, else the system's
    std::optional<ViewerLayout> layout;    // empty: the remembered one, else tabs
    QString screenshot;
    int screenshotAfterMs = 1000;
    QString requestLog;
    QString cameraScenario;       // the built-in camera's scenario as JSON; empty: a panorama is ready
    std::optional<int> liveRate;  // live pictures a second for this run, 0: none; empty: the remembered one
    // ONVIF cameras, each reached through a bridge the viewer runs on loopback.
    QStringList onvifUrls;
    QString onvifUser = "admin";
    QString onvifPasswordFile;
    QString onvifSettings;
    // Bad values, each naming the option and what is wrong; the viewer goes on without them.
    QStringList problems;
};

// The viewer's command line, read before the application exists: help, version and errors need no display.
class CViewerCommandLine {
public:
    enum class Outcome { Run, Help, Version, Error };

    CViewerCommandLine();

    // arguments start with the program's name.
    Outcome Parse(const QStringList& arguments);
    const ViewerOptions& Options() const { return options_; }
    QString HelpText() const;
    QString ErrorText() const { return parser_.errorText(); }

private:
    void ReadValues();
    // A user name option: trimmed, and admin when it is empty.
    void ReadUser(const QCommandLineOption& option, QString& user);
    void ReadOnvifValues();

    QCommandLineParser parser_;
    QString programName_;
    ViewerOptions options_;
};

}  // namespace kelomira::viewer
