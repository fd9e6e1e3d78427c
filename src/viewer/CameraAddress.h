#pragma once

#include <QString>

#include <optional>

namespace kelomira::viewer {

// Where a camera is reached. host is a name or an address literal, IPv6 without brackets.
struct CameraAddress {
    QString host;
    int port = 0;

    // "host:port", with an IPv6 host in brackets.
    QString ToText() const;
    bool operator==(const CameraAddress&) const = default;
};

// The folder of the panorama files of a camera that gives no usable serial number (PanoramaFolder.h):
// "host-port", with every character a file name should not hold made '_'. The module names its files after
// the host alone, so two cameras on one host need folders of their own.
QString CameraFolderName(const CameraAddress& address);

// Checks a host as the stream-client library takes it: a name of letters, digits, '.' and '-', an IPv4
// literal, or an IPv6 literal (brackets optional). The host without brackets, or nullopt with *problem.
std::optional<QString> ParseCameraHost(const QString& text, QString* problem);

// Reads "HOST:PORT" with the IPv6 host in brackets ("[::1]:8080"); nullopt with *problem saying what is
// wrong.
std::optional<CameraAddress> ParseCameraAddress(const QString& text, QString* problem);

// A port from 1 to 65535 as text; nullopt with *problem.
std::optional<int> ParseCameraPort(const QString& text, QString* problem);

}  // namespace kelomira::viewer
