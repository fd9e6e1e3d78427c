/*
 * Opens the file, makes sure it is a regular one, reads its first line and vets that. Each failure
 * returns at once with a problem and an empty password; the warning is set only beside a usable
 * password.
 */
#include "PasswordFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelomira::viewer {

namespace {

// Counted without the line ending: 4096 bytes pass, 4097 are refused.
constexpr qsizetype kMaxPasswordBytes = 4096;

}  // namespace

PasswordFileResult ReadPasswordFile(const QString& path) {
    PasswordFileResult result;
    // Not blocking on open: a FIFO or a device in its place would otherwise hang the start.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.problem =
            errno == ENOENT
                ? QCoreApplication::translate("PasswordFile", "the password file %1 does not exist").arg(path)
                : QCoreApplication::translate("PasswordFile", "the password file %1 cannot be read: %2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    // Once opened, QFile owns the descriptor and closes it on every later return; if its open
    // fails, closing is still left to this function.
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.problem =
            QCoreApplication::translate("PasswordFile", "the password file %1 cannot be read: %2")
                .arg(path, file.errorString());
        return result;
    }
    // Asked of the open descriptor, not the path, so the file examined is the one read even if the
    // path is replaced meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.problem =
            QCoreApplication::translate("PasswordFile", "the password file %1 is not a regular file")
                .arg(path);
        return result;
    }
    // Room for the longest password and its line ending, and one byte more to tell a longer line by.
    result.password = file.readLine(kMaxPasswordBytes + 3);
    // The order matters: "abc\r\n" becomes "abc", while testing for '\r' first would leave it in
    // place.
    if (result.password.endsWith('\n'))
        result.password.chop(1);
    if (result.password.endsWith('\r'))
        result.password.chop(1);
    // A line beyond 4099 bytes arrives cut to that size; even after losing a '\r' it has 4098 and
    // is caught here.
    if (result.password.size() > kMaxPasswordBytes) {
        // Overwritten before clearing, as clear() alone would release the memory with the bytes
        // still in it.
        result.password.fill('\0');
        result.password.clear();
        result.problem = QCoreApplication::translate(
                             "PasswordFile", "the password file %1 has a first line longer than %2 bytes")
                             .arg(path, QString::number(kMaxPasswordBytes));
        return result;
    }
    if (result.password.contains('\0')) {
        result.password.fill('\0');
        result.password.clear();
        result.problem = QCoreApplication::translate(
                             "PasswordFile", "the password file %1 holds a NUL byte in its first line")
                             .arg(path);
        return result;
    }
    // A blank first line ends here too, whatever follows it.
    if (result.password.isEmpty()) {
        result.problem =
            QCoreApplication::translate("PasswordFile", "the password file %1 is empty").arg(path);
        return result;
    }
    // Only a warning: ok() looks at the problem alone, so the password is still used.
    if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0)
        result.warning =
            QCoreApplication::translate(
                "PasswordFile",
                "the password file %1 can be read by other users; make it private with: chmod 600 %1")
                .arg(path);
    return result;
}

}  // namespace kelomira::viewer
