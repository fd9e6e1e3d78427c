#pragma once

#include <QByteArray>
#include <QString>

namespace kelomira::viewer {

// What reading a password file gave: the password (the first line, without its line ending) or a problem;
// a warning when the file is readable by others than its owner. Only a regular file is read, and only its
// first line, of at most 4096 bytes and without a NUL byte.
struct PasswordFileResult {
    QByteArray password;
    QString problem;
    QString warning;

    bool ok() const { return problem.isEmpty(); }
};

PasswordFileResult ReadPasswordFile(const QString& path);

}  // namespace kelomira::viewer
