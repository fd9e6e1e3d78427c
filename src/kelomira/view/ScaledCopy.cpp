#include "view/ScaledCopy.h"

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>

namespace kelomira {
namespace {

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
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
    const QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
