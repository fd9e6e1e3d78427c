#include "images/ScaledImageCache.h"

#include "images/ImageFileWrites.h"

#include <QImageReader>
#include <QString>

#include <sys/stat.h>

namespace kelomira {

bool CScaledImageCache::FileIdentity::operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

bool CScaledImageCache::Identify(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return false;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modified = status.st_mtim;
    return true;
}

const QImage* CScaledImageCache::Picture(const std::string& path, QSize size) {
    FileIdentity identity;
    if (!Identify(path, identity) || size.isEmpty()) {
        Clear();
        return nullptr;
    }
    // Read before the file is, so that a write during the decode is noticed at the next call.
    const uint64_t writeSerial = ImageFileWriteSerial();
    if (!valid_ || path != path_ || size != size_ || !(identity == identity_) ||
        writeSerial != writeSerial_) {
        QImageReader reader(QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())));
        // Stretched without keeping proportions; the JPEG decoder shrinks while it decodes.
        reader.setScaledSize(size);
        picture_ = reader.read();
        if (!picture_.isNull() && picture_.size() != size)
            picture_ = picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ++serial_;
        valid_ = true;
        path_ = path;
        size_ = size;
        identity_ = identity;
        writeSerial_ = writeSerial;
    }
    return picture_.isNull() ? nullptr : &picture_;
}

void CScaledImageCache::Clear() {
    valid_ = false;
    picture_ = QImage();
}

}  // namespace kelomira
