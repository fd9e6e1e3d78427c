/*
 * Tests how the view handles one camera's two picture files, the full panorama and its scaled
 * copy: which of them is shown, and how SaveScaledCopy makes the copy. The fixture hands both
 * paths to the view and selects the full one; SaveScaledCopy reads the selected file and writes to
 * the scaled path, so selecting the scaled file makes source and target the same. Most tests write
 * a source JPEG, call it, and judge the result by what is then on disk. Failures are checked as
 * closely as successes, because they decide whether an earlier copy stays.
 */
#include "canvas/ImageCanvas.h"
#include "position/PtzPositionDlg.h"
#include "view/KeloMiraDlg.h"

#include "PixelTools.h"
#include "ViewTestFiles.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace kelomira;

namespace {

// The canvas background where no picture is drawn. It is compared exactly, while colours that went
// through a JPEG are compared with Near.
const QRgb kFlat = qRgb(125, 134, 128);

// Takes the size from the file's header without decoding the picture, so it works even under an
// allocation limit that the picture would exceed. A missing file or another format gives an
// invalid QSize, which equals none of the expected sizes.
QSize JpegSize(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    return reader.format() == "jpeg" ? reader.size() : QSize();
}

// The mean difference of two pictures of one size, per colour channel.
double MeanDifference(const QImage& one, const QImage& other) {
    // The result runs from 0 to 255: a single pixel that differs by 3 in red alone gives 3 / 3 =
    // 1. The pictures must not be empty, or the division has a zero divisor.
    double total = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            total +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    return total / (3.0 * one.width() * one.height());
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray Contents(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ImageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.SetImageFiles(full_, scaled_);
        view_.OnInitDialog();
        view_.SelectImageFile(full_);
    }

    // Declared first because the two paths below are initialised from it, and so destroyed last,
    // after the view that uses its files.
    ImageDirectory files_;
    std::string full_ = files_.Path("10.0.0.7_kelomira.jpg");
    std::string scaled_ = files_.Path("10.0.0.7_scale_kelomira.jpg");
    CKeloMiraDlg view_;
};

TEST_F(ImageFilesTest, TheShownFileAndTheReadyFlagReachTheCanvasAndEveryPanel) {
    EXPECT_EQ(view_.GetImagePath(), full_);
    EXPECT_EQ(view_.PtzPositionPanel()->GetImagePath(), full_);
    EXPECT_EQ(view_.Canvas()->ImagePath(), full_);

    view_.SelectImageFile(scaled_);
    EXPECT_EQ(view_.GetImagePath(), scaled_);
    EXPECT_EQ(view_.PtzPositionPanel()->GetImagePath(), scaled_);
    EXPECT_EQ(view_.Canvas()->ImagePath(), scaled_);

    view_.SetImageReadyAll(true);
    EXPECT_TRUE(view_.Canvas()->IsImageReady());
    EXPECT_TRUE(view_.PtzPositionPanel()->IsImageReady());
    EXPECT_FALSE(view_.IsImageReady());  // the view's own flag is not the panels'
    view_.SetImageReadyAll(false);
    EXPECT_FALSE(view_.Canvas()->IsImageReady());
    EXPECT_FALSE(view_.PtzPositionPanel()->IsImageReady());
}

TEST_F(ImageFilesTest, TheScaledCopyIsExactly4800By1200WhateverThePanorama) {
    // One source that is doubled both ways, one stretched 8 times across but 2 times down, and one
    // halved in width with its height kept.
    for (const QSize size : {QSize(2400, 600), QSize(600, 600), QSize(9600, 1200)}) {
        SCOPED_TRACE(size.width());
        files_.Write("10.0.0.7_kelomira.jpg", size.width(), size.height(), Qt::red, Qt::blue);
        EXPECT_TRUE(view_.SaveScaledCopy());
        EXPECT_EQ(JpegSize(scaled_), QSize(4800, 1200));
        const QImage copy(QString::fromStdString(scaled_));
        EXPECT_TRUE(Near(Pixel(copy, 100, 600), Qt::red));
        EXPECT_TRUE(Near(Pixel(copy, 4700, 600), Qt::blue));
    }
    // Just the panorama and its copy: no working file may be left behind.
    EXPECT_EQ(files_.Entries().size(), 2) << files_.Entries().join(", ").toStdString();
}

TEST_F(ImageFilesTest, TheCopyOfAPanoramaOfTheCamerasSizeDiffersFromASmoothStretchByLessThanJpegDoes) {
    // Gradients and shapes, as a panorama has; the copy doubles it exactly.
    QImage panorama(2400, 600, QImage::Format_RGB32);
    // Red repeats a ramp every 256 columns, green climbs from 0 to 254 down the picture, and blue
    // alternates between 0 and 200 in squares of 40 pixels.
    for (int y = 0; y < panorama.height(); ++y)
        for (int x = 0; x < panorama.width(); ++x)
            panorama.setPixel(x, y, qRgb(x % 256, y * 255 / 600, (x / 40 + y / 40) % 2 * 200));
    // The temporary painter ends with the statement, so the picture is no longer being painted on
    // when it is saved.
    QPainter(&panorama).fillRect(700, 100, 300, 90, QColor(250, 240, 30));
    ASSERT_TRUE(panorama.save(QString::fromStdString(full_), "JPEG"));
    ASSERT_TRUE(view_.SaveScaledCopy());

    // The copy as the raster engine's smooth transform and Qt's JPEG writer make it.
    QImage stretched(4800, 1200, QImage::Format_RGB32);
    {
        QPainter painter(&stretched);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Starts from the saved JPEG, not from the picture in memory, so both copies are stretched
        // from the same decoded pixels.
        painter.drawImage(stretched.rect(), QImage(QString::fromStdString(full_)));
    }
    const std::string byQt = files_.Path("by-qt.jpg");
    ASSERT_TRUE(stretched.save(QString::fromStdString(byQt), "JPEG"));
    const QImage qtCopy = QImage(QString::fromStdString(byQt)).convertToFormat(QImage::Format_RGB32);
    const QImage copy = QImage(QString::fromStdString(scaled_)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copy.size(), qtCopy.size());
    // The encoder's own loss is the yardstick: if Qt's JPEG differs from its input by 2.0 on
    // average, the copy must stay under 1.5 from Qt's.
    EXPECT_LT(MeanDifference(copy, qtCopy), MeanDifference(qtCopy, stretched) * 0.75)
        << "closer to that copy than the JPEG encoding is to its own picture";
}

// Sets the image reader's allocation limit for a test and puts the library's own back afterwards.
class AllocationLimit {
public:
    // The limit is static and shared by the whole process; the old value is read in the
    // initialiser, before the body replaces it.
    explicit AllocationLimit(int megabytes) : previous_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous_); }

private:
    int previous_;
};

TEST_F(ImageFilesTest, LargePanoramasGetTheirCopyWithinTheAllocationLimit) {
    struct Row {
        const char* name;
        QSize size;
        int limitMb;  // 0: the library's own (128 MB)
    };
    // At four bytes a pixel the first needs 134,480,000 bytes, just over the 134,217,728 of 128
    // MB. The second needs 16,000,000, about twice its limit of 8 MB.
    const Row rows[] = {
        // Decoded whole, it would need 134 MB.
        {"8200 x 4100", QSize(8200, 4100), 0},
        // Narrower than the copy: a decode that only follows the copy's width would need all of it.
        {"a tall one", QSize(1000, 4000), 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        files_.Write("10.0.0.7_kelomira.jpg", row.size.width(), row.size.height(), Qt::red, Qt::blue);
        {
            // The inner block puts the limit back before the copy is decoded for checking: 4800 x
            // 1200 at four bytes is about 22 MB, which a limit of 8 would refuse.
            AllocationLimit limit(row.limitMb > 0 ? row.limitMb : QImageReader::allocationLimit());
            EXPECT_TRUE(view_.SaveScaledCopy());
        }
        EXPECT_EQ(JpegSize(scaled_), QSize(4800, 1200));
        const QImage copy(QString::fromStdString(scaled_));
        EXPECT_TRUE(Near(Pixel(copy, 100, 600), Qt::red));
        EXPECT_TRUE(Near(Pixel(copy, 4700, 600), Qt::blue));
    }
}

TEST_F(ImageFilesTest, ACopyThatFailsTakesAwayTheEarlierCopyButNeverItsOwnSource) {
    files_.Write("10.0.0.7_kelomira.jpg", 2400, 600, Qt::red);
    ASSERT_TRUE(view_.SaveScaledCopy());
    // Too large to decode even at an eighth within 1 MB.
    files_.Write("10.0.0.7_kelomira.jpg", 8200, 4100, Qt::blue);
    // An eighth of 8200 x 4100 is about 1025 x 513, still some 2 MB at four bytes a pixel.
    AllocationLimit limit(1);

    EXPECT_FALSE(view_.SaveScaledCopy());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(scaled_)))
        << "the copy of the earlier panorama is gone";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(full_)));

    // With the scaled file shown, the download lands there: the copy would be made over it.
    files_.Write("10.0.0.7_scale_kelomira.jpg", 8200, 4100, Qt::green);
    view_.SelectImageFile(scaled_);
    // Source and target are now one file, so the clean-up that removed the stale copy above would
    // destroy the only panorama here.
    EXPECT_FALSE(view_.SaveScaledCopy());
    EXPECT_EQ(JpegSize(scaled_), QSize(8200, 4100)) << "the panorama itself stays";
}

TEST_F(ImageFilesTest, TheScaledCopyCanBeWrittenOverItsOwnSource) {
    files_.Write("10.0.0.7_scale_kelomira.jpg", 2400, 600, Qt::green);
    view_.SelectImageFile(scaled_);
    EXPECT_TRUE(view_.SaveScaledCopy());
    EXPECT_EQ(JpegSize(scaled_), QSize(4800, 1200));
    EXPECT_TRUE(Near(Pixel(QImage(QString::fromStdString(scaled_)), 2400, 600), Qt::green));
    EXPECT_EQ(files_.Entries(), QStringList{"10.0.0.7_scale_kelomira.jpg"});
}

TEST_F(ImageFilesTest, AReaderOfTheOldCopyKeepsAWholeFile) {
    files_.Write("10.0.0.7_kelomira.jpg", 2400, 600, Qt::red);
    ASSERT_TRUE(view_.SaveScaledCopy());
    const QByteArray before = Contents(scaled_);
    // The descriptor is opened before the new copy is made and stays tied to the old file. It
    // still reads the old bytes if the copy is put in place as a new file, but not if the old one
    // is overwritten.
    const int reader = ::open(scaled_.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);

    files_.Write("10.0.0.7_kelomira.jpg", 1200, 1200, Qt::blue);
    ASSERT_TRUE(view_.SaveScaledCopy());
    QFile old;
    // The QFile takes over the descriptor and closes it when it is destroyed.
    ASSERT_TRUE(old.open(reader, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(old.readAll(), before);
    EXPECT_NE(Contents(scaled_), before);
}

TEST_F(ImageFilesTest, WithoutASourceTheCopyStaysAsItWasAndTheResultSaysSo) {
    files_.Write("10.0.0.7_kelomira.jpg", 2400, 600, Qt::red);
    ASSERT_TRUE(view_.SaveScaledCopy());
    const QByteArray before = Contents(scaled_);

    ASSERT_TRUE(QFile::remove(QString::fromStdString(full_)));
    // Unlike a panorama too large to decode, which costs the earlier copy, a source that is
    // missing or is no picture leaves that copy byte for byte.
    EXPECT_FALSE(view_.SaveScaledCopy());
    EXPECT_EQ(Contents(scaled_), before);

    QFile garbage(QString::fromStdString(full_));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("no picture");
    // Closed first, so that the text is on disk when the view tries to read it.
    garbage.close();
    EXPECT_FALSE(view_.SaveScaledCopy());
    EXPECT_EQ(Contents(scaled_), before);
    EXPECT_EQ(files_.Entries().size(), 2);
}

TEST_F(ImageFilesTest, ChoosingTheScaledFileWithoutACopyShowsTheFlatBackground) {
    files_.Write("10.0.0.7_kelomira.jpg", 240, 60, Qt::red);
    // Set once and kept through both changes of file below, so the flat background comes from the
    // absent scaled file and not from the flag.
    view_.SetImageReadyAll(true);
    CImageCanvas& canvas = *view_.Canvas();
    canvas.Repaint();
    EXPECT_TRUE(Near(Pixel(canvas.Picture(), 100, 50), Qt::red));

    view_.SelectImageFile(scaled_);
    canvas.Repaint();
    EXPECT_EQ(Pixel(canvas.Picture(), 100, 50), kFlat);

    view_.SelectImageFile(full_);
    canvas.Repaint();
    EXPECT_TRUE(Near(Pixel(canvas.Picture(), 100, 50), Qt::red));
}
