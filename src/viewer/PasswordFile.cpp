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

// Closes the descriptor when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The first line without its line ending, read no further than just past the longest password; *tooLong
// when it goes on past that. False when the file cannot be read.
bool ReadFirstLine(int fd, QByteArray* line, bool* tooLong) {
    char buffer[kMaxPasswordBytes + 2];
    qsizetype filled = 0;
    while (filled < static_cast<qsizetype>(sizeof buffer)) {
        const ssize_t got = ::read(fd, buffer + filled, sizeof buffer - static_cast<size_t>(filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const void* newline = std::memchr(buffer + filled, '\n', static_cast<size_t>(got));
        filled += got;
        if (newline != nullptr) {
            filled = static_cast<const char*>(newline) - buffer;
            break;
        }
    }
    QByteArray read(buffer, filled);
    if (read.endsWith('\r'))
        read.chop(1);
    *tooLong = read.size() > kMaxPasswordBytes;
    *line = *tooLong ? QByteArray() : read;
    return true;
}

}  // namespace

PasswordFileResult ReadPasswordFile(const QString& path) {
    PasswordFileResult result;
    const QString named = "the password file " + path;
    // Not blocking on open: a FIFO or a device in its place would otherwise hang the start.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        result.problem = errno == ENOENT
                             ? named + " does not exist"
                             : named + " cannot be read: " + QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.problem = named + " is not a regular file";
        return result;
    }
    bool tooLong = false;
    if (!ReadFirstLine(fd.get(), &result.password, &tooLong)) {
        result.problem = named + " cannot be read: " + QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    if (tooLong) {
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
