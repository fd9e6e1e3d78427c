#pragma once

#include "CameraTab.h"
#include "HostTexts.h"
#include "OnvifCameraSetup.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kelomira::viewer {

enum class ViewerLayout { Tabs, Grid };

std::optional<ViewerLayout> ParseViewerLayout(const QString& name);
QString ViewerLayoutName(ViewerLayout layout);
std::optional<TextLanguage> ParseTextLanguage(const QString& name);
QString TextLanguageName(TextLanguage language);

// A camera open when the viewer last quit, to open again at the next start: never its password.
struct OpenCamera {
    CameraAddress address;
    QString user;
    QString snapshotUrl;
};

// What the viewer keeps between runs, in its QSettings: the layout, the language, the live pictures' rate,
// the window's place, and the cameras open at the end. Each value read is checked; a bad one reads as absent.
namespace viewer_settings {

constexpr int kVersion = 1;

// Looks at the settings file before anything reads it. One that cannot be read, or that a newer viewer
// wrote, is left as it is: this run keeps its settings in apartDirectory instead, starting from the
// defaults. Returns the warning to show then, or an empty text.
QString UseOrSetAside(const QString& apartDirectory);

std::optional<ViewerLayout> Layout();
void SetLayout(ViewerLayout layout);
std::optional<TextLanguage> Language();
void SetLanguage(TextLanguage language);
// Live pictures a second, 0 for none, within what the pane can show.
std::optional<int> LivePictureRate();
void SetLivePictureRate(int picturesPerSecond);
QByteArray WindowGeometry();
QByteArray WindowState();
void SetWindow(const QByteArray& geometry, const QByteArray& state);
// Whether the cameras open at the end come back at the next start (on unless turned off).
bool ReopenCameras();
void SetReopenCameras(bool reopen);
QList<OpenCamera> OpenCameras();
void SetOpenCameras(const QList<OpenCamera>& cameras);
// The ONVIF cameras open at the end, under a key of their own that an older viewer does not read.
QList<OnvifCameraSetup> OpenOnvifCameras();
void SetOpenOnvifCameras(const QList<OnvifCameraSetup>& cameras);

}  // namespace viewer_settings
}  // namespace kelomira::viewer
