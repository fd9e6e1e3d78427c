// The scaled copy's own parts: the exact doubling of the camera's panorama size, and the JPEG encoding.
#include "images/DoubledImage.h"
#include "images/JpegEncoding.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace kelomira;

namespace {

// Noise, so that every pixel's neighbours count, with a sharp edge down the middle.
QImage Detailed(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? random.generate() | 0xFF000000u : qRgb(250, 10, 128));
    return image;
}

// The raster engine's smooth transform to twice the size.
QImage DrawnDoubled(const QImage& picture) {
    QImage drawn(picture.size() * 2, QImage::Format_RGB32);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(drawn.rect(), picture);
    return drawn;
}

// Bilinear at each output pixel's centre, in floating point: the source point (x + 0.5) / 2 - 0.5, held
// within the picture.
QImage ExactlyDoubled(const QImage& picture) {
    QImage doubled(picture.size() * 2, QImage::Format_RGB32);
    auto sample = [&](double at, int size, int& low, int& high) {
        at = std::clamp(at, 0.0, size - 1.0);
        low = static_cast<int>(at);
        high = std::min(low + 1, size - 1);
        return at - low;
    };
    for (int y = 0; y < doubled.height(); ++y)
        for (int x = 0; x < doubled.width(); ++x) {
            int x0, x1, y0, y1;
            const double fx = sample((x + 0.5) / 2 - 0.5, picture.width(), x0, x1);
            const double fy = sample((y + 0.5) / 2 - 0.5, picture.height(), y0, y1);
            auto channel = [&](int (*of)(QRgb)) {
                const double top = of(picture.pixel(x0, y0)) * (1 - fx) + of(picture.pixel(x1, y0)) * fx;
                const double bottom = of(picture.pixel(x0, y1)) * (1 - fx) + of(picture.pixel(x1, y1)) * fx;
                return static_cast<int>(std::lround(top * (1 - fy) + bottom * fy));
            };
            doubled.setPixel(x, y, qRgb(channel(qRed), channel(qGreen), channel(qBlue)));
        }
    return doubled;
}

int LargestDifference(const QImage& one, const QImage& other) {
    int largest = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        }
    return largest;
}

}  // namespace

TEST(DoubledImage, IsTheRasterEnginesSmoothTransformToTwiceTheSize) {
    // Widths around the two pixels a step the row is widened by, and the panorama's own size.
    for (const QSize size :
         {QSize(1, 1), QSize(2, 1), QSize(3, 2), QSize(4, 3), QSize(37, 9), QSize(2400, 600)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        const QImage picture = Detailed(size.width(), size.height());
        const QImage doubled = DoubledBilinear(picture);
        ASSERT_EQ(doubled.size(), size * 2);
        EXPECT_EQ(doubled.format(), QImage::Format_RGB32);
        if (size.width() < 100) {
            EXPECT_LE(LargestDifference(doubled, ExactlyDoubled(picture)), 1);
        }
        // What the copy was made with before: its fixed-point weights round a little differently.
        EXPECT_LE(LargestDifference(doubled, DrawnDoubled(picture)), 3);
    }
    EXPECT_TRUE(DoubledBilinear(QImage(4, 4, QImage::Format_ARGB32)).isNull());
}

TEST(JpegEncoding, WritesTheBytesQtsJpegWriterWritesForThePicture) {
    const QImage colour = Detailed(301, 77);
    QImage tinted = colour.convertToFormat(QImage::Format_ARGB32);
    tinted.setDotsPerMeterX(11811);  // 300 dots an inch
    tinted.setDotsPerMeterY(11811);
    const struct {
        const char* name;
        QImage picture;
    } rows[] = {
        {"RGB32", colour},
        {"grey", colour.convertToFormat(QImage::Format_Grayscale8)},
        {"another format, another density", tinted},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        ASSERT_TRUE(EncodeJpeg(row.picture, encoded));
        QBuffer byQt;
        byQt.open(QIODevice::WriteOnly);
        ASSERT_TRUE(row.picture.save(&byQt, "JPEG"));
        EXPECT_EQ(encoded.data(), byQt.data());
    }
}

TEST(JpegEncoding, APictureJpegCannotHoldOrADeviceThatRefusesFails) {
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    EXPECT_FALSE(EncodeJpeg(QImage(), device));
    EXPECT_FALSE(EncodeJpeg(QImage(70000, 1, QImage::Format_RGB32), device)) << "wider than JPEG allows";
    EXPECT_TRUE(device.data().isEmpty());
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(EncodeJpeg(Detailed(8, 8), readOnly));
}
