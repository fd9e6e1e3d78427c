#include "PasswordFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelomira::viewer {

namespace {

constexpr qsizetype kMaxPasswordBytes = 4096;

}  // namespace

PasswordFileResult ReadPasswordFile(const QString& path) {
    PasswordFileResult result;
    const QString named = "the password file " + path;
    // Not blocking on open: a FIFO or a device in its place would otherwise hang the start.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.problem = errno == ENOENT
                             ? named + " does not exist"
                             : named + " cannot be read: " + QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.problem = named + " cannot be read: " + file.errorString();
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.problem = named + " is not a regular file";
        return result;
    }
    // Room for the longest password and its line ending, and one byte more to tell a longer line by.
    result.password = file.readLine(kMaxPasswordBytes + 3);
    if (result.password.endsWith('\n'))
        result.password.chop(1);
    if (result.password.endsWith('\r'))
        result.password.chop(1);
    if (result.password.size() > kMaxPasswordBytes) {
        result.password.fill('\0');
        result.password.clear();
        result.problem =
            named + " has a first line longer than " + QString::number(kMaxPasswordBytes) + " bytes";
        return result;
    }
    if (result.password.contains('\0')) {
        result.password.fill('\0');
        result.password.clear();
        result.problem = named + " holds a NUL byte in its first line";
        return result;
    }
    if (result.password.isEmpty()) {
        result.problem = named + " is empty";
        return result;
    }
    if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0)
        result.warning = named + " can be read by other users; make it private with: chmod 600 " + path;
    return result;
}

}  // namespace kelomira::viewer
