/*
 * Turns what a person typed into a device service URL: trims it, completes text without "://" to a
 * full http URL, then checks the outcome strictly, so completed and typed URLs pass the same
 * tests.
 */
#include "OnvifCameraSetup.h"

#include <QCoreApplication>
#include <QUrl>

namespace kelomira::viewer {

std::optional<QString> OnvifUrlFromText(const QString& text, QString* problem) {
    QString written = text.trimmed();
    if (written.isEmpty()) {
        *problem = QCoreApplication::translate("OnvifCameraSetup",
                                               "Enter the camera's address or its device service URL.");
        return std::nullopt;
    }
    // One colon, as in cam:8080, marks a port and needs no brackets; only two or more are taken
    // for IPv6.
    if (!written.contains("://")) {
        // A bare IPv6 address takes brackets before a path can follow it.
        if (written.count(':') > 1 && !written.startsWith('['))
            written = "[" + written + "]";
        written = "http://" + written + "/onvif/device_service";
    }
    const QUrl url(written, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) {
        *problem = QCoreApplication::translate(
                       "OnvifCameraSetup", "\"%1\" is neither a camera's address nor an http or https URL.")
                       .arg(text.trimmed());
        return std::nullopt;
    }
    // The URL is stored with the remembered cameras, so a password inside it would end up in the
    // settings.
    if (!url.userInfo().isEmpty()) {
        *problem = QCoreApplication::translate(
            "OnvifCameraSetup", "Give the user and the password in their own fields, not in the URL.");
        return std::nullopt;
    }
    return written;
}

}  // namespace kelomira::viewer
