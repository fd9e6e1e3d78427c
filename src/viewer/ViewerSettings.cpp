/*
 * Turns layouts and languages into short stored names and back, and keeps them with the live
 * picture rate, window place and open cameras in QSettings. The functions share no object: each
 * opens its own QSettings on the same store, so the application's names must be set first.
 * UseOrSetAside has to run before the others, since it may redirect where later QSettings objects
 * read and write. Optional readers return nullopt for a missing or unusable value, which leaves
 * the default to the caller.
 */
#include "ViewerSettings.h"

#include "LivePicturePane.h"
#include "SettingsAddress.h"

#include <QFileInfo>
#include <QSettings>

namespace kelomira::viewer {
namespace {

constexpr char kVersionKey[] = "settings/version";
constexpr char kLayoutKey[] = "view/layout";
constexpr char kLanguageKey[] = "view/language";
constexpr char kLivePictureRateKey[] = "livePicture/picturesPerSecond";
constexpr char kLivePictureVideoKey[] = "livePicture/video";
constexpr char kGeometryKey[] = "window/geometry";
constexpr char kStateKey[] = "window/state";
constexpr char kReopenKey[] = "session/reopenCameras";
constexpr char kOpenCamerasKey[] = "session/openCameras";
constexpr char kOpenOnvifCamerasKey[] = "session/openOnvifCameras";
// Limits how many cameras are read back, whatever count the settings file claims. Entries skipped
// for an unusable address do not use up the limit.
constexpr int kMostOpenCameras = 64;

}  // namespace

// The match is exact and case-sensitive, so an absent setting, read as an empty text, gives
// nullopt just as an unknown name does.
std::optional<ViewerLayout> ParseViewerLayout(const QString& name) {
    if (name == "tabs")
        return ViewerLayout::Tabs;
    if (name == "grid")
        return ViewerLayout::Grid;
    return std::nullopt;
}

QString ViewerLayoutName(ViewerLayout layout) {
    return layout == ViewerLayout::Grid ? "grid" : "tabs";
}

std::optional<TextLanguage> ParseTextLanguage(const QString& name) {
    if (name == "en")
        return TextLanguage::English;
    if (name == "de")
        return TextLanguage::German;
    if (name == "keys")
        return TextLanguage::Keys;
    return std::nullopt;
}

QString TextLanguageName(TextLanguage language) {
    switch (language) {
        case TextLanguage::German:
            return "de";
        case TextLanguage::Keys:
            return "keys";
        case TextLanguage::English:
            break;
    }
    return "en";
}

namespace viewer_settings {

QString UseOrSetAside(const QString& apartDirectory) {
    QString problem;
    {
        QSettings settings;
        // Reading every key makes QSettings parse the whole file.
        (void)settings.allKeys();
        const QString file = settings.fileName();
        if (settings.status() != QSettings::NoError) {
            problem = "the settings file " + file + " cannot be read";
        } else if (settings.contains(kVersionKey)) {
            bool isNumber = false;
            // With kVersion at 1, a stored 2 sets the file aside, while 1 or a lower number is
            // accepted. A file without the key is accepted too and gets the version below.
            const int version = settings.value(kVersionKey).toInt(&isNumber);
            if (!isNumber)
                problem = "the settings file " + file + " is damaged";
            else if (version > kVersion)
                problem = "the settings file " + file + " is from a newer version of the viewer";
        }
        if (problem.isEmpty()) {
            // A file that exists but is read-only is still used for reading; it just gets no
            // version written.
            if (QFileInfo(file).isWritable() || !QFileInfo::exists(file))
                settings.setValue(kVersionKey, kVersion);
            return QString();
        }
    }
    // setPath affects only QSettings objects created after it, so the block above ends first and
    // its object is gone by now.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, apartDirectory);
    return problem + "; it is left as it is, and this run uses the default settings";
}

std::optional<ViewerLayout> Layout() {
    return ParseViewerLayout(QSettings().value(kLayoutKey).toString());
}

void SetLayout(ViewerLayout layout) {
    QSettings().setValue(kLayoutKey, ViewerLayoutName(layout));
}

std::optional<TextLanguage> Language() {
    return ParseTextLanguage(QSettings().value(kLanguageKey).toString());
}

void SetLanguage(TextLanguage language) {
    QSettings().setValue(kLanguageKey, TextLanguageName(language));
}

std::optional<int> LivePictureRate() {
    const QVariant video = QSettings().value(kLivePictureVideoKey);
    // Video wins over any stored number, which may be left from an earlier choice.
    if (video.isValid() && video.toBool())
        return CLivePicturePane::kVideo;
    bool isNumber = false;
    const int rate = QSettings().value(kLivePictureRateKey).toInt(&isNumber);
    // A missing or non-numeric rate also converts to 0, which would mean no live pictures;
    // isNumber tells it from a stored 0.
    if (!isNumber || rate < 0 || rate > CLivePicturePane::kMaxRate)
        return std::nullopt;
    return rate;
}

void SetLivePictureRate(int picturesPerSecond) {
    QSettings settings;
    // The video choice beside the rate, which a viewer without video reads as it was.
    settings.setValue(kLivePictureVideoKey, picturesPerSecond == CLivePicturePane::kVideo);
    // Choosing video leaves the last number in place: after 5 and then video, the store holds both
    // 5 and true, and LivePictureRate returns kVideo.
    if (picturesPerSecond != CLivePicturePane::kVideo)
        settings.setValue(kLivePictureRateKey, picturesPerSecond);
}

QByteArray WindowGeometry() {
    return QSettings().value(kGeometryKey).toByteArray();
}

QByteArray WindowState() {
    return QSettings().value(kStateKey).toByteArray();
}

void SetWindow(const QByteArray& geometry, const QByteArray& state) {
    QSettings settings;
    settings.setValue(kGeometryKey, geometry);
    settings.setValue(kStateKey, state);
}

bool ReopenCameras() {
    const QVariant value = QSettings().value(kReopenKey);
    // Only the text "false" turns reopening off; a missing or garbled value leaves it on.
    return !value.isValid() || value.toString() != "false";
}

void SetReopenCameras(bool reopen) {
    QSettings().setValue(kReopenKey, reopen);
}

QList<OpenCamera> OpenCameras() {
    QSettings settings;
    QList<OpenCamera> cameras;
    const int count = settings.beginReadArray(kOpenCamerasKey);
    for (int k = 0; k < count && cameras.size() < kMostOpenCameras; ++k) {
        settings.setArrayIndex(k);
        const QString user = settings.value("user").toString().trimmed();
        // An entry whose address cannot be read is dropped without ending the loop, so the later
        // cameras still come back.
        if (const auto address = ReadSettingsAddress(settings))
            cameras.append({*address, user.isEmpty() ? QString("admin") : user,
                            settings.value("snapshotUrl").toString()});
    }
    settings.endArray();
    return cameras;
}

void SetOpenCameras(const QList<OpenCamera>& cameras) {
    QSettings settings;
    // Clears the old array first. Going from three cameras to one would otherwise leave the
    // entries of two behind, and an old snapshotUrl would survive at an index whose new camera has
    // none, as empty ones are not written.
    settings.remove(kOpenCamerasKey);
    settings.beginWriteArray(kOpenCamerasKey, static_cast<int>(cameras.size()));
    for (int k = 0; k < cameras.size(); ++k) {
        settings.setArrayIndex(k);
        WriteSettingsAddress(settings, cameras[k].address);
        settings.setValue("user", cameras[k].user);
        if (!cameras[k].snapshotUrl.isEmpty())
            settings.setValue("snapshotUrl", cameras[k].snapshotUrl);
    }
    settings.endArray();
}

QList<OnvifCameraSetup> OpenOnvifCameras() {
    QSettings settings;
    return ReadSettingsOnvifCameras(settings, kOpenOnvifCamerasKey, kMostOpenCameras);
}

void SetOpenOnvifCameras(const QList<OnvifCameraSetup>& cameras) {
    QSettings settings;
    WriteSettingsOnvifCameras(settings, kOpenOnvifCamerasKey, cameras);
}

}  // namespace viewer_settings
}  // namespace kelomira::viewer
