/*
 * Parses stream addresses strictly and separates the credentials from them. ParseStreamAddress()
 * returns an empty, invalid address for what it does not accept. ParseStreamUrlOption() builds on
 * it but refuses credentials instead of moving them out.
 */
#include "video/StreamAddress.h"

namespace kelomira::viewer {

StreamAddress ParseStreamAddress(const QString& text) {
    StreamAddress address;
    QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "rtsp" && scheme != "rtsps") || url.host().isEmpty())
        return address;
    // Read before setUserInfo() clears them, and percent-decoded: "p%40ss" becomes "p@ss".
    address.user = url.userName(QUrl::FullyDecoded);
    address.password = url.password(QUrl::FullyDecoded);
    url.setUserInfo(QString());
    url.setScheme(scheme);
    address.url = url;
    return address;
}

std::optional<QString> ParseStreamUrlOption(const QString& text, QString* problem) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const StreamAddress address = ParseStreamAddress(text);
    const QString shown = url.isValid() ? url.toDisplayString(QUrl::RemovePassword) : QString("(not a URL)");
    if (!address.IsValid()) {
        if (problem)
            *problem = "\"" + shown + "\" is not an rtsp or rtsps URL with a host";
        return std::nullopt;
    }
    // Asks the URL as it was typed, since address.url has already lost its credentials. The
    // message's text leaves out the password.
    if (!url.userInfo().isEmpty()) {
        if (problem)
            *problem =
                "\"" + shown + "\" holds a user or password: the camera's log-in is used for the video";
        return std::nullopt;
    }
    return address.url.toString(QUrl::FullyEncoded);
}

}  // namespace kelomira::viewer
