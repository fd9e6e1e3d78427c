#include "images/ScaledCopy.h"

#include "images/DoubledImage.h"
#include "images/ImageFileWrites.h"
#include "images/JpegDecodeCheck.h"
#include "images/JpegEncoding.h"

#include <QImage>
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

// The size to ask the reader for. libjpeg decodes at m/8 of the full size (m = 1 to 8) for little more than
// the smaller picture costs, and a reader asked for the target takes the smallest step that still covers it
// both ways. When that step's picture would not fit the allocation limit, a smaller step is asked for by its
// own size, rounded down so that the reader picks exactly that step; the copy is stretched from there. Half
// the limit stays free, as the reader picks its step in floating point and may round it up by one.
QSize DecodeSize(QSize source, QSize target) {
    const int limitMb = QImageReader::allocationLimit();
    const long long budget =
        (limitMb > 0 ? limitMb : kDefaultAllocationLimitMb) * 1024 * 1024 / kBytesPerPixel / 2;
    int covering = 1;
    while (covering < 8 && (static_cast<long long>(source.width()) * covering < 8ll * target.width() ||
                            static_cast<long long>(source.height()) * covering < 8ll * target.height()))
        ++covering;
    int m = covering;
    while (m > 1 && PixelsAtStep(source, m) > budget)
        --m;
    if (m == covering)
        return target;
    return QSize(std::max(1, source.width() * m / 8), std::max(1, source.height() * m / 8));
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

bool IsUsablePanorama(const std::string& path) {
    QImageReader reader(FromLocal(path));
    reader.setDecideFormatFromContent(true);
    if (reader.format() != "jpeg")
        return false;
    const QSize size = reader.size();
    if (size.width() < 1 || size.height() < 1 || size.width() > kMaxPanoramaSide ||
        size.height() > kMaxPanoramaSide ||
        static_cast<long long>(size.width()) * size.height() > kMaxPanoramaPixels)
        return false;
    return DecodesCleanly(path);
}

bool HasJpegWriter() {
    return QImageWriter::supportedMimeTypes().contains("image/jpeg");
}

bool WriteScaledJpeg(const std::string& source, const std::string& target, int width, int height) {
    if (source.empty() || target.empty())
        return false;
    QImageReader reader(FromLocal(source));
    const QSize size = reader.size();
    if (size.isEmpty())
        return false;  // nothing to copy from: the copy stays as it was
    const QSize wanted(width, height);
    const QSize decoded = DecodeSize(size, wanted);
    // A decode can only shrink: an enlargement is left to the stretch below.
    if (decoded.width() <= size.width() && decoded.height() <= size.height())
        reader.setScaledSize(decoded);
    QImage image = reader.read();
    if (!image.isNull() && image.size() != wanted)
        image = Stretched(image, wanted);
    // The whole source is in memory before the target is opened, so a copy over its own source is safe.
    if (image.isNull() || !WriteJpeg(image, target)) {
        RemoveEarlierCopy(source, target);
        return false;
    }
    return true;
}

}  // namespace kelomira
