#include "PasswordFile.h"

#include <QFile>

#include <sys/stat.h>

namespace kelomira::viewer {

PasswordFileResult ReadPasswordFile(const QString& path) {
    PasswordFileResult result;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        result.problem = "the password file " + path + " does not exist";
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = "the password file " + path + " cannot be read: " + file.errorString();
        return result;
    }
    result.password = file.readLine(4096);
    if (result.password.endsWith('\n'))
        result.password.chop(1);
    if (result.password.endsWith('\r'))
        result.password.chop(1);
    if (result.password.isEmpty()) {
        result.problem = "the password file " + path + " is empty";
        return result;
    }
    if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0)
        result.warning = "the password file " + path +
                         " can be read by other users; make it private with: chmod 600 " + path;
    return result;
}

}  // namespace kelomira::viewer
