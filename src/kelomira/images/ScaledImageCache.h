#pragma once

#include <QImage>
#include <QSize>

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace kelomira {

// The picture of an image file decoded once and already scaled to the size it is shown at, kept until the
// file or the size changes. The file is looked at (not read) on every call, so a deleted or replaced file
// is noticed at once.
class CScaledImageCache {
public:
    // The file at path stretched to size, or null when nothing is there or it cannot be decoded.
    const QImage* Picture(const std::string& path, QSize size);
    // Takes picture as path's at its size, decoded elsewhere, unless an image file was written after
    // writeSerial (ImageFileWriteSerial) or the file is gone.
    void Take(const std::string& path, const QImage& picture, uint64_t writeSerial);
    void Clear();
    // Grows every time Picture decodes a file anew, so equal serials mean the same picture; never 0.
    uint64_t Serial() const { return serial_; }

private:
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};

        bool operator==(const FileIdentity& other) const;
    };

    static bool Identify(const std::string& path, FileIdentity& identity);
    static QImage Decode(const std::string& path, QSize size);

    bool valid_ = false;
    std::string path_;
    QSize size_;
    FileIdentity identity_;
    uint64_t writeSerial_ = 0;
    QImage picture_;  // null when the file could not be decoded
    uint64_t serial_ = 1;
};

}  // namespace kelomira
