#pragma once

#include <QString>

#include <optional>

namespace kelomira::viewer {

// An ONVIF camera as the viewer keeps it: never its password.
struct OnvifCameraSetup {
    QString url;  // the device service
    QString user = "admin";
    QString settingsPath;  // the bridge settings file; empty for the defaults
    bool operator==(const OnvifCameraSetup&) const = default;
};

// The device service a person names: an http or https URL as it is, an address or host name alone (with a
// port, an IPv6 address in brackets) as http://ADDRESS/onvif/device_service. nullopt with *problem, a
// sentence, when it names none or holds a user or password.
std::optional<QString> OnvifUrlFromText(const QString& text, QString* problem);

}  // namespace kelomira::viewer
