#pragma once

#include "CameraAddress.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelomira::viewer {

// The camera's own live picture: /snapshot.jpg on its device port, as the simulator and many cameras serve
// it.
QString DefaultSnapshotUrl(const CameraAddress& address);

// Checks the address of a live picture: http or https with a host, and no user name or password of its own
// (the tab's log-in is used, and a password on the command line is open to every user of the machine). The
// URL, or nullopt with *problem naming the text.
std::optional<QString> ParseSnapshotUrl(const QString& text, QString* problem);

// Each --snapshot-url belongs to the --camera before it. The URLs for the usable --camera addresses, in their
// order (empty: the camera's own); what is wrong goes to problems.
QStringList SnapshotUrlsOfCameras(const QCommandLineParser& parser, const QCommandLineOption& camera,
                                  const QCommandLineOption& snapshotUrl, QStringList& problems);

}  // namespace kelomira::viewer
