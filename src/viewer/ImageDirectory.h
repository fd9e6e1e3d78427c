#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kelomira::viewer {

// The folder the panels keep their panorama files in: the one asked for, else the default, else a private
// temporary folder for this run. Each folder that could not be used adds a problem naming it.
class CImageDirectory {
public:
    CImageDirectory(const QString& requested, const QString& fallback);

    QString Path() const { return path_; }
    const QStringList& Problems() const { return problems_; }

    // The application's data location under QStandardPaths.
    static QString DefaultPath();

private:
    bool TryUse(const QString& directory);

    QString path_;
    QStringList problems_;
    std::unique_ptr<QTemporaryDir> temporary_;
};

}  // namespace kelomira::viewer
