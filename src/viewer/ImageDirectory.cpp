#include "ImageDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelomira::viewer {

CImageDirectory::CImageDirectory(const QString& requested, const QString& fallback) {
    if (!requested.isEmpty() && TryUse(requested))
        return;
    if (requested != fallback && TryUse(fallback))
        return;
    temporary_ = std::make_unique<QTemporaryDir>();
    path_ = temporary_->path();
    problems_ << "panoramas are kept in " + path_ + " until the viewer quits";
}

bool CImageDirectory::TryUse(const QString& directory) {
    const QString absolute = QDir(directory).absolutePath();
    if (!QDir().mkpath(absolute)) {
        problems_ << "the image directory " + absolute + " cannot be created";
        return false;
    }
    const QFileInfo info(absolute);
    if (!info.isDir() || !info.isWritable()) {
        problems_ << "the image directory " + absolute + " cannot be written to";
        return false;
    }
    path_ = absolute;
    return true;
}

QString CImageDirectory::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/panoramas";
}

}  // namespace kelomira::viewer
