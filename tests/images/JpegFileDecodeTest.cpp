// The bounded decoder every JPEG from outside goes through: scans, work and memory, markers, abandoning.
#include "MadeJpegs.h"
#include "PeakMemory.h"
#include "images/JpegFileDecode.h"
#include "images/ScaledCopy.h"
#include "images/ScaledImageCache.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace kelomira;
using namespace kelomira::testing;

namespace {

// Puts made JPEG bytes into a file in a temporary directory and checks what the decoder makes of
// them. DecodeJpegFile takes a callback that gets the full size and answers with a scale in
// eighths: 8 keeps the size, 0 refuses. A refused or abandoned decode shows as a null picture. The
// last test takes the two routes that lead to a picture for use, DecodePanorama and the scaled
// image cache, and measures the process's peak memory across both.
class JpegFileDecode : public ::testing::Test {
protected:
    // Each call overwrites the same file, so an earlier path now leads to the newest bytes. The
    // stream is a temporary: it is flushed and closed before the path is returned.
    std::string Write(const std::string& bytes) {
        const std::string path = directory_.filePath("picture.jpg").toStdString();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    QTemporaryDir directory_;
};

// Whole: the decode at full size succeeds.
int Whole(QSize) {
    return 8;
}

TEST_F(JpegFileDecode, RefusesPicturesPastItsBoundsOfScansWorkAndMemory) {
    struct Row {
        const char* name;
        std::string jpeg;
        bool decodes;
    };
    // GreyJpeg's third argument is the number of scans, 0 for baseline. 4096 x 4096 is 16,777,216
    // pixels, so 29 scans come to 486,539,264 scan-pixels and 30 to 503,316,480; the bound lies
    // between the two.
    const Row rows[] = {
        {"progressive in as many scans as are allowed", GreyJpeg(256, 128, kMaxJpegScans), true},
        {"one scan more", GreyJpeg(256, 128, kMaxJpegScans + 1), false},
        {"16 megapixels in 29 scans, within the scan-pixels", GreyJpeg(4096, 4096, 29), true},
        {"16 megapixels in 30 scans, past them", GreyJpeg(4096, 4096, 30), false},
        // Its coefficients alone take 134 MB.
        {"8200 x 8200 progressive, past libjpeg's working memory", GreyJpeg(8200, 8200, 1), false},
        {"8200 x 8200 baseline, decoded a row of blocks at a time", GreyJpeg(8200, 8200, 0), true},
        {"no JPEG", "GIF89a", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Pictures wider than 4096 are asked for at one eighth, so the 8200 baseline row yields
        // 1025 x 1025 pixels instead of 67 million.
        const DecodedJpeg decoded =
            DecodeJpegFile(Write(row.jpeg), [](QSize full) { return full.width() > 4096 ? 1 : 8; });
        EXPECT_EQ(!decoded.picture.isNull(), row.decodes);
    }
}

TEST_F(JpegFileDecode, DecodesAtTheEighthsChosenFromTheFullSize) {
    const std::string path = Write(GreyJpeg(2400, 600, 0));
    QSize seen;
    // 1200 of 2400 across needs four eighths, while 100 of 600 down would do with two. The larger
    // need wins, which gives 1200 x 300.
    const DecodedJpeg decoded = DecodeJpegFile(path, [&](QSize full) {
        seen = full;
        return CoveringEighths(full, QSize(1200, 100));
    });
    EXPECT_EQ(seen, QSize(2400, 600));
    EXPECT_EQ(decoded.fullSize, QSize(2400, 600));
    EXPECT_EQ(decoded.picture.size(), QSize(1200, 300)) << "half covers 1200 across";
    EXPECT_EQ(decoded.picture.format(), QImage::Format_RGB32);
    EXPECT_NEAR(qGray(decoded.picture.pixel(600, 150)), 128, 2);
    EXPECT_TRUE(DecodeJpegFile(path, [](QSize) { return 0; }).picture.isNull()) << "a refusal by the choice";
}

TEST_F(JpegFileDecode, ARaisedAbandonEndsTheDecode) {
    const std::string path = Write(GreyJpeg(1024, 1024, 20));
    std::atomic<bool> abandon{false};
    // Raising the flag inside the callback puts it after the size is known and before a picture is
    // returned, with no second thread and no timing to depend on. The later decode of the same
    // file shows that the flag, not the file, ended the first.
    const auto raiseOnTheWay = [&](QSize) {
        abandon = true;
        return 8;
    };
    EXPECT_TRUE(DecodeJpegFile(path, raiseOnTheWay, &abandon).picture.isNull());
    abandon = false;
    EXPECT_FALSE(DecodeJpegFile(path, Whole, &abandon).picture.isNull());
}

// 64 MiB of comments cost a decode only their reading: the decoder keeps no markers.
TEST_F(JpegFileDecode, CommentsThatPadAPanoramaAreSkippedNotKept) {
    if (!kMemoryFiguresHold)
        GTEST_SKIP() << "a sanitizer's shadow memory swamps the figures";
    QImage panorama(2400, 600, QImage::Format_RGB32);
    panorama.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(panorama.save(&buffer, "JPEG"));
    const std::string path = Write(PaddedWithComments(bytes.toStdString(), 64ll << 20));
    bytes.clear();

    // The peak is reset only once the picture and the padded file are made, so that making them
    // does not count.
    ASSERT_TRUE(ResetPeakResident());
    const long long before = PeakResidentKb();
    const DecodedJpeg checked = DecodePanorama(path, QSize(4800, 1200));
    CScaledImageCache canvas;
    const QImage* shown = canvas.Picture(path, QSize(1200, 300));
    const long long rise = PeakResidentKb() - before;

    ASSERT_EQ(checked.picture.size(), QSize(2400, 600));
    ASSERT_NE(shown, nullptr);
    // The full picture takes 2400 x 600 x 4 bytes and the canvas copy a quarter of that. Holding
    // the 64 MiB of comments would go far past the 16 MiB allowed.
    EXPECT_LT(rise, 16 * 1024) << "KiB at the peak, for a 5.8 MB picture";
}

}  // namespace
