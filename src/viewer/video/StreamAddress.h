#pragma once

#include <QString>
#include <QUrl>

#include <optional>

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

// A stream address from the command line: rtsp or rtsps with a host and no credentials of its own (the
// tab's log-in is used; a password on the command line is open to every user of the machine). The
// address, or nullopt with *problem naming the text.
std::optional<QString> ParseStreamUrlOption(const QString& text, QString* problem);

}  // namespace kelomira::viewer
