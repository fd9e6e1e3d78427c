/*
 * Keeps one decoded picture together with the path, size, file identity and write serial it was
 * made for. Picture compares all of these on each call and goes through Decode only when one
 * differs; Take fills the same fields from a picture decoded elsewhere, so a later Picture call
 * with that path and size finds it ready. The pointer Picture returns is to the cache's own
 * member, whose content the next Picture, Take or Clear may replace.
 */
#include "images/ScaledImageCache.h"

#include "images/ImageFileWrites.h"
#include "images/JpegFileDecode.h"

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

QImage CScaledImageCache::Decode(const std::string& path, QSize size) {
    // A JPEG goes through the bounded decoder, which skips its markers; other pictures through Qt's readers.
    DecodedJpeg jpeg = DecodeJpegFile(path, [size](QSize full) { return CoveringEighths(full, size); });
    QImage picture = std::move(jpeg.picture);
    // An empty fullSize means no JPEG header was read, so Qt's readers try the file. A JPEG
    // refused after its header keeps its null picture and is not tried again here.
    if (jpeg.fullSize.isEmpty()) {
        QImageReader reader(QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())));
        reader.setScaledSize(size);
        picture = reader.read();
    }
    // Stretched without keeping proportions.
    if (!picture.isNull() && picture.size() != size)
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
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
        // A failed decode is stored as well: valid_ with a null picture, so a broken file is not
        // decoded again on every call.
        picture_ = Decode(path, size);
        ++serial_;
        valid_ = true;
        path_ = path;
        size_ = size;
        identity_ = identity;
        writeSerial_ = writeSerial;
    }
    return picture_.isNull() ? nullptr : &picture_;
}

void CScaledImageCache::Take(const std::string& path, const QImage& picture, uint64_t writeSerial) {
    FileIdentity identity;
    if (picture.isNull() || writeSerial != ImageFileWriteSerial() || !Identify(path, identity))
        return;
    picture_ = picture;
    ++serial_;
    valid_ = true;
    path_ = path;
    size_ = picture.size();
    identity_ = identity;
    writeSerial_ = writeSerial;
}

// serial_ stays as it is, so a number already handed out is not reused for a later picture.
void CScaledImageCache::Clear() {
    valid_ = false;
    picture_ = QImage();
}

}  // namespace kelomira
