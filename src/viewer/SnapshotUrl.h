#pragma once

#include "CameraAddress.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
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

// A URL option's check: the URL, or nullopt with *problem naming the text.
using UrlParser = std::function<std::optional<QString>(const QString&, QString*)>;
// The same pairing for any option that belongs to the --camera before it; what names the camera's own
// thing that serves without it ("picture", "video").
QStringList UrlsOfCameras(const QCommandLineParser& parser, const QCommandLineOption& camera,
                          const QCommandLineOption& option, const UrlParser& parse, const QString& what,
                          QStringList& problems);

}  // namespace kelomira::viewer
