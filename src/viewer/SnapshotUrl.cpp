/*
 * Checks the URLs given for a camera's picture or video and matches them to the cameras by their
 * order on the command line. UrlsOfCameras walks the options as they were typed and runs the given
 * parser on a camera's URL; SnapshotUrlsOfCameras is the same walk with ParseSnapshotUrl. A
 * refused URL adds a sentence to problems, and the camera keeps its empty entry.
 */
#include "SnapshotUrl.h"

#include <QUrl>

namespace kelomira::viewer {
namespace {

// A URL as messages may show it: never with a password in it.
QString Shown(const QString& text) {
    const QUrl url(text.trimmed());
    return url.isValid() && !url.password().isEmpty() ? url.toString(QUrl::RemovePassword) : text;
}

}  // namespace

QString DefaultSnapshotUrl(const CameraAddress& address) {
    return "http://" + address.ToText() + "/snapshot.jpg";
}

std::optional<QString> ParseSnapshotUrl(const QString& text, QString* problem) {
    // Joins the quoted text and the reason into one sentence; a caller that only wants the outcome
    // may pass null for problem.
    auto refuse = [&](const QString& why) -> std::optional<QString> {
        if (problem != nullptr)
            *problem = "\"" + Shown(text) + "\" " + why;
        return std::nullopt;
    };
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return refuse("is not a URL");
    if (url.scheme() != "http" && url.scheme() != "https")
        return refuse("is not an http or https URL");
    if (url.host().isEmpty())
        return refuse("names no host");
    if (!url.userInfo().isEmpty())
        return refuse("holds a user or password: the camera's log-in is used for the picture");
    return url.toString(QUrl::FullyEncoded);
}

QStringList SnapshotUrlsOfCameras(const QCommandLineParser& parser, const QCommandLineOption& camera,
                                  const QCommandLineOption& snapshotUrl, QStringList& problems) {
    return UrlsOfCameras(parser, camera, snapshotUrl, ParseSnapshotUrl, "picture", problems);
}

QStringList UrlsOfCameras(const QCommandLineParser& parser, const QCommandLineOption& camera,
                          const QCommandLineOption& option, const UrlParser& parse, const QString& what,
                          QStringList& problems) {
    const QString cameraName = camera.names().first();
    const QString urlName = option.names().first();
    const QStringList cameras = parser.values(camera);
    const QStringList urls = parser.values(option);
    QStringList paired;
    // values() does not tell how the two options were mixed, and optionNames() has the order but
    // no values; these two indexes join them again. For --camera A --snapshot-url U --camera B the
    // walk gives U for A and an empty entry for B.
    qsizetype cameraIndex = 0;
    qsizetype urlIndex = 0;
    bool lastCameraUsable = false;
    bool lastCameraHasUrl = false;
    for (const QString& name : parser.optionNames()) {
        if (name == cameraName && cameraIndex < cameras.size()) {
            lastCameraUsable = ParseCameraAddress(cameras[cameraIndex++], nullptr).has_value();
            lastCameraHasUrl = false;
            // A camera whose address does not parse gets no entry, so the result lines up with a
            // list of the usable addresses alone.
            if (lastCameraUsable)
                paired.append(QString());
        } else if (name == urlName && urlIndex < urls.size()) {
            const QString text = urls[urlIndex++];
            if (cameraIndex == 0) {
                problems
                    << "--" + urlName + " \"" + Shown(text) +
                           "\" comes before any --camera: it is for the --camera before it (the built-in "
                           "camera's " +
                           what + " is found without it)";
            } else if (!lastCameraUsable) {
                continue;  // that camera's address was refused already
            } else if (lastCameraHasUrl) {
                problems << "--camera " + cameras[cameraIndex - 1] + " has more than one --" + urlName +
                                "; using the first";
            } else {
                lastCameraHasUrl = true;
                QString problem;
                // The last entry is this camera's, since an unusable camera appends none and its
                // URLs were passed over above.
                if (const auto parsed = parse(text, &problem))
                    paired.last() = *parsed;
                else
                    problems << "--" + urlName + " " + problem + "; using the camera's own " + what;
            }
        }
    }
    return paired;
}

}  // namespace kelomira::viewer
