#pragma once

#include <QString>
#include <QUrl>

namespace kelomira::viewer {

// A stream address as the player takes it: rtsp:// or rtsps://, any user name and password it carries
// moved out, so that the address can be shown and logged.
struct StreamAddress {
    QUrl url;  // without credentials; invalid when the text is not an RTSP address
    QString user;
    QString password;

    bool IsValid() const { return url.isValid() && !url.isEmpty(); }
    // For the user: the address without credentials.
    QString Shown() const { return url.toString(); }
};

StreamAddress ParseStreamAddress(const QString& text);

}  // namespace kelomira::viewer
