#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Image files in a directory of their own that disappears with the test.
class ImageDirectory {
public:
    ImageDirectory() { EXPECT_TRUE(dir_.isValid()); }

    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }

    // A picture whose left half is left and right half is right, written in the format the name ends in.
    std::string Write(const char* name, int width, int height, const QColor& left,
                      const QColor& right) const {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(left);
        QPainter(&image).fillRect(width / 2, 0, width - width / 2, height, right);
        const std::string path = Path(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }
    std::string Write(const char* name, int width, int height, const QColor& colour) const {
        return Write(name, width, height, colour, colour);
    }

    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir dir_;
};

// Colours within a JPEG's reach of each other.
inline bool Near(QRgb pixel, const QColor& colour, int tolerance = 24) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}
