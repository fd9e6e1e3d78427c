/*
 * Settles on a folder at construction by trying the candidates in order; TryUse sets path_ on
 * success and adds to problems_ on failure.
 */
#include "ImageDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelomira::viewer {

CImageDirectory::CImageDirectory(const QString& requested, const QString& fallback) {
    if (!requested.isEmpty() && TryUse(requested))
        return;
    // A fallback equal to the requested folder has just failed, and trying it again would list the
    // same problem twice.
    if (requested != fallback && TryUse(fallback))
        return;
    // QTemporaryDir removes its folder when destroyed, so the member keeps it in place as long as
    // this object lives.
    temporary_ = std::make_unique<QTemporaryDir>();
    path_ = temporary_->path();
    problems_ << QCoreApplication::translate("ImageDirectory",
                                             "panoramas are kept in %1 until the viewer quits")
                     .arg(path_);
}

bool CImageDirectory::TryUse(const QString& directory) {
    const QString absolute = QDir(directory).absolutePath();
    // mkpath creates missing parents and also succeeds if the folder already exists.
    if (!QDir().mkpath(absolute)) {
        problems_ << QCoreApplication::translate("ImageDirectory", "the image directory %1 cannot be created")
                         .arg(absolute);
        return false;
    }
    const QFileInfo info(absolute);
    if (!info.isDir() || !info.isWritable()) {
        problems_ << QCoreApplication::translate("ImageDirectory",
                                                 "the image directory %1 cannot be written to")
                         .arg(absolute);
        return false;
    }
    path_ = absolute;
    return true;
}

QString CImageDirectory::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/panoramas";
}

}  // namespace kelomira::viewer
