/*
 * Defines the viewer's command line and turns the arguments into options_ and a list of problems.
 * The constructor registers the options; Parse splits the arguments, answers help and version
 * first and otherwise has ReadValues convert, check and store the values, with ReadUser and
 * ReadOnvifValues for parts of them. A value that does not pass adds a sentence to
 * options_.problems and the run goes on; only arguments the parser itself cannot take end in
 * Outcome::Error.
 */
#include "ViewerCommandLine.h"

#include "video/StreamAddress.h"

#include "LivePicturePane.h"
#include "SnapshotUrl.h"

#include <QUrl>

namespace kelomira::viewer {
namespace {

// These objects both register the options and look their values up. Several messages further down
// spell the option names out again, so a renamed option needs its messages changed too.
const QCommandLineOption kCamera(
    "camera",
    "Open a tab for the camera at HOST:PORT; give it once per camera. An IPv6 address goes in brackets, as "
    "in [::1]:8080. Without --camera or --onvif the viewer starts its built-in simulated camera on "
    "127.0.0.1.",
    "HOST:PORT");
const QCommandLineOption kBuiltInCameras(
    "built-in-cameras",
    "Run N simulated cameras inside the viewer (0 to 16), each on a loopback port of its own with a tab of "
    "its own; also beside the cameras of --camera and --onvif. Without this option: one, when neither is "
    "given.",
    "N");
// The help text above gives the range 0 to 16 in words of its own, so the two have to change
// together.
constexpr int kMostBuiltInCameras = 16;
// The help text's 1 to 30 is written out, while ReadValues checks against
// CLivePicturePane::kMaxRate; a change to that constant needs this text changed as well.
const QCommandLineOption kLiveRate(
    "live-rate",
    "Show N live pictures a second in each tab (1 to 30), none with 0 (off), or the cameras' video with "
    "video, for this run; the View menu's choice, which the viewer remembers, stays as it was.",
    "N");
const QCommandLineOption kUser("user", "The user name for the cameras of --camera (default admin).", "NAME");
const QCommandLineOption kPasswordFile(
    "password-file",
    "Read the password for the cameras of --camera from the first line of FILE, which only you should be "
    "able to read (chmod 600). Without it the viewer asks for each camera's password.",
    "FILE");
const QCommandLineOption kImageDir("image-dir",
                                   "Keep the panorama files in DIR (created when missing; default: the "
                                   "viewer's data folder, such as ~/.local/share/KeloMira/kelomira-viewer/"
                                   "panoramas).",
                                   "DIR");
const QCommandLineOption kLanguage("lang",
                                   "The viewer's and the panel's language for this run: en (English), de "
                                   "(German), or keys (the panel shows the untranslated keys it asks its "
                                   "host about). Default: the Language menu's choice, which the viewer "
                                   "remembers, else the system's language.",
                                   "en|de|keys");
const QCommandLineOption kLayout("layout",
                                 "Show the cameras in tabs, one at a time, or in a grid, every camera at "
                                 "once, for this run. Default: the View menu's choice, which the viewer "
                                 "remembers, else tabs.",
                                 "tabs|grid");
const QCommandLineOption kScreenshot("screenshot",
                                     "Save a PNG picture of the window to FILE and quit, once every tab "
                                     "has logged in and --after has passed. Works without a display on "
                                     "Qt's offscreen platform (QT_QPA_PLATFORM=offscreen).",
                                     "FILE");
const QCommandLineOption kAfter("after",
                                "With --screenshot: wait MS milliseconds after the log-ins (default 1000).",
                                "MS");
const QCommandLineOption kRequestLog("request-log",
                                     "Have the built-in camera write every request it receives to F, one "
                                     "JSON line each (never a password); with more than one, the "
                                     "camera of tab k from 2 on writes to F.k.",
                                     "F");
const QCommandLineOption kSnapshotUrl(
    "snapshot-url",
    "The live picture of the --camera before it, fetched with that camera's user and password (HTTP "
    "Digest), such as http://192.0.2.10/cgi-bin/snapshot.jpg. Default: /snapshot.jpg on the camera's port.",
    "URL");
const QCommandLineOption kStreamUrl(
    "stream-url",
    "The video of the --camera before it, played with that camera's user and password (RTSP Digest), such "
    "as rtsp://192.0.2.10/stream. Default: the stream the camera names, if any.",
    "URL");
const QCommandLineOption kOnvif(
    "onvif",
    "Open a tab for the ONVIF camera whose device service is at URL, such as "
    "http://192.0.2.7/onvif/device_service; give it once per camera. The viewer runs a bridge to it on "
    "127.0.0.1, which also builds the camera's panorama by sweeping it.",
    "URL");
const QCommandLineOption kOnvifUser("onvif-user", "The ONVIF cameras' user name (default admin).", "NAME");
const QCommandLineOption kOnvifPasswordFile(
    "onvif-password-file",
    "Read the ONVIF cameras' password from the first line of FILE (chmod 600); required with --onvif. "
    "Without --onvif: the password of the ONVIF cameras opened again from the last run.",
    "FILE");
const QCommandLineOption kOnvifSettings(
    "onvif-settings", "The bridge's settings file (JSON; see docs/onvif.md): position ranges and tours.",
    "FILE");
// For tests: the built-in camera's scenario, such as a short panorama generation.
const QCommandLineOption kCameraScenario("camera-scenario", "The built-in camera's scenario (JSON).", "JSON");

// Qt's own options, such as -platform offscreen: the command line is read before the application exists,
// which takes these out of it and acts on them itself.
const char* const kQtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "name",          "title",  "icon",
    "visual"};
// Kept apart from the list above because these take no value: registered with one, they would
// swallow the argument that follows.
const char* const kQtFlags[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

// The option is taken by value, so the flag is set on a copy and the constant passed in stays as
// it was. Hidden options are parsed like the others and are only left out of the help.
void AddHidden(QCommandLineParser& parser, QCommandLineOption option) {
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

}  // namespace

CViewerCommandLine::CViewerCommandLine() {
    parser_.setApplicationDescription(
        "Shows the KeloMira panorama panel for pan-tilt-zoom cameras, one tab per camera.\n"
        "Without --camera or --onvif it runs a simulated camera inside the viewer, with a panorama ready to "
        "look at.\n"
        "More cameras can be added from the Camera menu; the viewer remembers their address, port and "
        "user, never a password.");
    parser_.addHelpOption();
    parser_.addVersionOption();
    // An option missing from this list is refused by parse() as unknown; kCameraScenario is added
    // below instead, to keep it out of the help.
    parser_.addOptions({kCamera, kBuiltInCameras, kSnapshotUrl, kStreamUrl, kUser, kPasswordFile, kImageDir,
                        kLanguage, kLayout, kLiveRate, kScreenshot, kAfter, kRequestLog, kOnvif, kOnvifUser,
                        kOnvifPasswordFile, kOnvifSettings});
    AddHidden(parser_, kCameraScenario);
    // Qt writes its options with one dash: -platform is one word, not -p -l -a ...
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Without these entries -platform offscreen would be an unknown option and end in
    // Outcome::Error. The value name makes the parser take the next argument along, so that
    // offscreen does not count as an unexpected positional argument.
    for (const char* name : kQtOptionsWithValue)
        AddHidden(parser_, QCommandLineOption(name, QString(), "value"));
    for (const char* name : kQtFlags)
        AddHidden(parser_, QCommandLineOption(name, QString()));
}

QString CViewerCommandLine::HelpText() const {
    // Without an application Qt names the program <executable_name>.
    QString text = parser_.helpText();
    // Parse fills programName_, so it has to run before the help text is asked for.
    text.replace("<executable_name>", programName_);
    return text;
}

// Meant to run once per object, since cameras, ONVIF URLs and problems are appended to what
// options_ already holds. It calls parse() and returns an outcome, where QCommandLineParser's
// process() would print messages and end the program by itself.
CViewerCommandLine::Outcome CViewerCommandLine::Parse(const QStringList& arguments) {
    programName_ = arguments.value(0, "kelomira-viewer");
    if (!parser_.parse(arguments))
        return Outcome::Error;
    // Asked before positional arguments and values are looked at, so a wrong port beside --help
    // does not matter; with both given, help wins over version.
    if (parser_.isSet("help") || parser_.isSet("help-all"))
        return Outcome::Help;
    if (parser_.isSet("version"))
        return Outcome::Version;
    if (!parser_.positionalArguments().isEmpty()) {
        options_.problems << "unexpected argument \"" + parser_.positionalArguments().join(' ') +
                                 "\" (cameras are given with --camera HOST:PORT)";
    }
    ReadValues();
    return Outcome::Run;
}

// The order counts: camerasNamed sets the default number of built-in cameras, --after is checked
// once the screenshot file is known, and the request log comes last, when the number of built-in
// cameras is final.
void CViewerCommandLine::ReadValues() {
    // Goes by the presence of the option, not by a usable address: --camera with a mistyped
    // address does not bring up the built-in camera in its place.
    options_.camerasNamed = parser_.isSet(kCamera) || parser_.isSet(kOnvif);
    for (const QString& text : parser_.values(kCamera)) {
        QString problem;
        if (const auto address = ParseCameraAddress(text, &problem))
            options_.cameras.append(*address);
        else
            options_.problems << "--camera " + problem;
    }
    // Counts only the addresses that parse, as the loop above does, so entry k belongs to
    // options_.cameras[k].
    options_.snapshotUrls = SnapshotUrlsOfCameras(parser_, kCamera, kSnapshotUrl, options_.problems);
    options_.streamUrls =
        UrlsOfCameras(parser_, kCamera, kStreamUrl, ParseStreamUrlOption, "video", options_.problems);
    options_.builtInCameras = options_.camerasNamed ? 0 : 1;
    options_.builtInCamerasNamed = parser_.isSet(kBuiltInCameras);
    if (parser_.isSet(kBuiltInCameras)) {
        bool isNumber = false;
        const int count = parser_.value(kBuiltInCameras).toInt(&isNumber);
        // toInt gives 0 for text that is no number, and 0 is a valid count, so isNumber has to be
        // asked as well. With 17 or "two" the default set above stays: 1, or 0 when cameras are
        // named.
        if (isNumber && count >= 0 && count <= kMostBuiltInCameras)
            options_.builtInCameras = count;
        else
            options_.problems << "--built-in-cameras \"" + parser_.value(kBuiltInCameras) +
                                     "\" is not a number from 0 to " + QString::number(kMostBuiltInCameras);
    }
    if (parser_.isSet(kLiveRate)) {
        bool isNumber = false;
        const int rate = parser_.value(kLiveRate).toInt(&isNumber);
        // The word must match exactly: "Video" is neither this word nor a number, so it ends up
        // among the problems and liveRate is not touched.
        if (parser_.value(kLiveRate) == "video")
            options_.liveRate = CLivePicturePane::kVideo;
        else if (isNumber && rate >= 0 && rate <= CLivePicturePane::kMaxRate)
            options_.liveRate = rate;
        else
            options_.problems << "--live-rate \"" + parser_.value(kLiveRate) +
                                     "\" is not a number of pictures a second from 0 (off) to " +
                                     QString::number(CLivePicturePane::kMaxRate);
    }
    ReadUser(kUser, options_.user);
    options_.passwordFile = parser_.value(kPasswordFile);
    options_.imageDirectory = parser_.value(kImageDir);
    if (parser_.isSet(kLanguage)) {
        // A refused word leaves language empty, and the run goes on with the problem noted.
        options_.language = ParseTextLanguage(parser_.value(kLanguage));
        if (!options_.language)
            options_.problems << "--lang \"" + parser_.value(kLanguage) + "\" is not en, de or keys";
    }
    if (parser_.isSet(kLayout)) {
        options_.layout = ParseViewerLayout(parser_.value(kLayout));
        if (!options_.layout)
            options_.problems << "--layout \"" + parser_.value(kLayout) + "\" is not tabs or grid";
    }
    options_.screenshot = parser_.value(kScreenshot);
    if (parser_.isSet(kAfter)) {
        bool isNumber = false;
        const int after = parser_.value(kAfter).toInt(&isNumber);
        // 0 passes; after a refused value the preset wait stays as it is.
        if (!isNumber || after < 0)
            options_.problems << "--after \"" + parser_.value(kAfter) + "\" is not a number of milliseconds";
        else
            options_.screenshotAfterMs = after;
        if (options_.screenshot.isEmpty())
            options_.problems << "--after has no effect without --screenshot";
    }
    ReadOnvifValues();
    options_.requestLog = parser_.value(kRequestLog);
    options_.cameraScenario = parser_.value(kCameraScenario);
    if (options_.builtInCameras == 0 && !options_.requestLog.isEmpty())
        options_.problems << QString("--request-log is for the built-in camera, which does not run ") +
                                 (parser_.isSet(kBuiltInCameras) ? "with --built-in-cameras 0"
                                                                 : "with --camera or --onvif");
}

// Leaves user untouched when the option is missing, so the preset name stays. The value is trimmed
// first, so one made of blanks alone counts as empty and gives admin with a problem noted.
void CViewerCommandLine::ReadUser(const QCommandLineOption& option, QString& user) {
    if (!parser_.isSet(option))
        return;
    user = parser_.value(option).trimmed();
    if (user.isEmpty()) {
        options_.problems << "--" + option.names().first() + " is empty; using admin";
        user = "admin";
    }
}

void CViewerCommandLine::ReadOnvifValues() {
    for (const QString& text : parser_.values(kOnvif)) {
        // StrictMode refuses malformed text, which QUrl's default mode would try to repair.
        const QUrl url(text, QUrl::StrictMode);
        // A URL that carries a user or password is refused and shown with that part removed, so
        // the message does not repeat the password; an accepted URL is kept as it was typed.
        if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty())
            options_.problems << "--onvif \"" + text + "\" is not an http or https URL of a device service";
        else if (!url.userInfo().isEmpty())
            options_.problems << "--onvif " + url.toString(QUrl::RemoveUserInfo) +
                                     " holds a user or password; give them with --onvif-user and "
                                     "--onvif-password-file";
        else
            options_.onvifUrls << text;
    }
    ReadUser(kOnvifUser, options_.onvifUser);
    options_.onvifPasswordFile = parser_.value(kOnvifPasswordFile);
    options_.onvifSettings = parser_.value(kOnvifSettings);
    // Goes by the accepted URLs, not by the option: when every --onvif URL was refused, the
    // missing password file is not reported on top.
    if (!options_.onvifUrls.isEmpty() && options_.onvifPasswordFile.isEmpty())
        options_.problems << "--onvif needs --onvif-password-file with the camera's password";
    // The password file alone serves the ONVIF cameras opened again from the last run.
    const bool onvifOptions = parser_.isSet(kOnvifUser) || parser_.isSet(kOnvifSettings);
    // Here the presence of --onvif is enough, so a refused URL does not bring this second message.
    if (onvifOptions && !parser_.isSet(kOnvif))
        options_.problems << "--onvif-user and --onvif-settings have no effect without --onvif";
}

}  // namespace kelomira::viewer
