#include "view/ScaledCopy.h"

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QString>

namespace kelomira {
namespace {

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// An opaque enlargement is bilinear either way, and the raster engine's vectorised transform makes it in
// about half the time QImage::scaled takes; a reduction keeps the averaging of QImage::scaled, and a
// picture with alpha its colours as they are.
QImage Stretched(const QImage& image, int width, int height) {
    if (width < image.width() || height < image.height() || image.hasAlphaChannel())
        return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage stretched(width, height, QImage::Format_RGB32);
    if (stretched.isNull())
        return stretched;
    QPainter painter(&stretched);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(0, 0, width, height), image);
    return stretched;
}

}  // namespace

bool HasJpegWriter() {
    return QImageWriter::supportedMimeTypes().contains("image/jpeg");
}

bool WriteScaledJpeg(const std::string& source, const std::string& target, int width, int height) {
    if (source.empty() || target.empty())
        return false;
    QImageReader reader(FromLocal(source));
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    const QImage scaled = Stretched(image, width, height);
    if (scaled.isNull())
        return false;
    // The whole source is in memory before the target is opened, so a copy over its own source is safe.
    QSaveFile file(FromLocal(target));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    if (!writer.write(scaled)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace kelomira
