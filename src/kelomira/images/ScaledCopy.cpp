#include "images/ScaledCopy.h"

#include "images/DoubledImage.h"
#include "images/ImageFileWrites.h"
#include "images/JpegEncoding.h"
#include "images/JpegFileDecode.h"

#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace kelomira {
namespace {

constexpr long long kBytesPerPixel = 4;
constexpr long long kDefaultAllocationLimitMb = 128;

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// The pixels of the source decoded at m/8 of its size, as libjpeg rounds them.
long long PixelsAtStep(QSize source, int m) {
    return ((static_cast<long long>(source.width()) * m + 7) / 8) *
           ((static_cast<long long>(source.height()) * m + 7) / 8);
}

// The eighths of the source's size to decode at. libjpeg decodes at m/8 of the full size for little more than
// the smaller picture costs, and the smallest step that still covers the target both ways is taken. When that
// step's picture would not fit the image library's allocation limit, a smaller step is taken and the copy
// stretched from there; half the limit stays free for the stretched copy. 0 when even an eighth would not
// fit the limit, as the image library's own readers refuse such a picture.
int DecodeEighths(QSize source, QSize target) {
    const int limitMb = QImageReader::allocationLimit();
    const long long limitPixels =
        (limitMb > 0 ? limitMb : kDefaultAllocationLimitMb) * 1024 * 1024 / kBytesPerPixel;
    if (PixelsAtStep(source, 1) > limitPixels)
        return 0;
    int m = CoveringEighths(source, target);
    while (m > 1 && PixelsAtStep(source, m) > limitPixels / 2)
        m /= 2;
    return m;
}

bool IsUsableSize(QSize size) {
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxPanoramaSide &&
           size.height() <= kMaxPanoramaSide &&
           static_cast<long long>(size.width()) * size.height() <= kMaxPanoramaPixels;
}

// Bilinear, as QImage::scaled with smooth transformation, through the raster engine's transform, which costs
// about half as much for the same picture; the camera's own panorama size is doubled exactly, on this thread,
// in half that again.
QImage Stretched(const QImage& image, QSize size) {
    const QImage source = image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB32);
    if (size == 2 * source.size() && source.format() == QImage::Format_RGB32)
        return DoubledBilinear(source);
    QImage stretched(size, QImage::Format_RGB32);
    QPainter painter(&stretched);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(QPoint(0, 0), size), source);
    return stretched;
}

bool IsSameFile(const std::string& first, const std::string& second) {
    struct stat one {};
    struct stat other {};
    return ::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// A copy that could not be made must not pass for this picture's: the earlier one goes. A removed copy is
// what every reader already understands (the canvas turns flat); a mark would have to be known to all.
void RemoveEarlierCopy(const std::string& source, const std::string& target) {
    if (!IsSameFile(source, target) && ::unlink(target.c_str()) == 0)
        NoteImageFileWritten();
}

bool WriteJpeg(const QImage& image, const std::string& target) {
    QSaveFile file(FromLocal(target));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!EncodeJpeg(image, file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

DecodedJpeg DecodePanorama(const std::string& path, QSize copySize, const std::atomic<bool>* abandon) {
    return DecodeJpegFile(
        path,
        [copySize](QSize full) {
            if (!IsUsableSize(full))
                return 0;
            return copySize.isEmpty() ? 1 : DecodeEighths(full, copySize);
        },
        abandon);
}

bool IsUsablePanorama(const std::string& path) {
    return !DecodePanorama(path, QSize()).picture.isNull();
}

bool HasJpegWriter() {
    return QImageWriter::supportedMimeTypes().contains("image/jpeg");
}

bool WriteScaledJpeg(const QImage& decoded, const std::string& source, const std::string& target, int width,
                     int height) {
    const QSize wanted(width, height);
    QImage image = decoded;
    if (!image.isNull() && image.size() != wanted)
        image = Stretched(image, wanted);
    // The whole source is in memory before the target is opened, so a copy over its own source is safe.
    if (image.isNull() || !WriteJpeg(image, target)) {
        RemoveEarlierCopy(source, target);
        return false;
    }
    return true;
}

bool WriteScaledJpeg(const std::string& source, const std::string& target, int width, int height) {
    if (source.empty() || target.empty())
        return false;
    const QSize wanted(width, height);
    const DecodedJpeg decoded = DecodeJpegFile(
        source, [wanted](QSize full) { return full.isEmpty() ? 0 : DecodeEighths(full, wanted); });
    if (decoded.fullSize.isEmpty())
        return false;  // nothing to copy from: the copy stays as it was
    return WriteScaledJpeg(decoded.picture, source, target, width, height);
}

}  // namespace kelomira
