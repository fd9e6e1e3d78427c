/*
 * Pins down the built-in artwork: the size of each listed bitmap, the pixels that slider drawing
 * depends on, and the hand cursor's hot spot. Bitmaps and cursors are looked up by number through
 * separate functions, and a number of the other kind yields nothing. The pixel tests compare exact
 * colours, so redrawn artwork needs new figures here.
 */
#include "resources/ResourceLookup.h"

#include "PixelTools.h"

#include <gtest/gtest.h>

using namespace kelomira;

TEST(Artwork, EveryBitmapHasItsSize) {
    struct Case {
        uint32_t id;
        QSize size;
    };
    const Case cases[] = {
        {1004, {136, 85}}, {1005, {58, 22}}, {1006, {58, 22}}, {1007, {58, 22}}, {1008, {58, 22}},
        {1009, {22, 22}},  {1010, {22, 22}}, {1011, {22, 22}}, {1012, {22, 22}}, {1013, {11, 11}},
        {1014, {11, 11}},  {1015, {11, 11}}, {1016, {11, 11}}, {1017, {11, 22}}, {1018, {26, 26}},
        {1019, {26, 26}},  {1020, {26, 26}}, {1021, {55, 22}}, {1022, {22, 22}}, {1024, {22, 22}},
        {1026, {22, 22}},  {1028, {22, 22}}, {1030, {50, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LoadBitmapResource(c.id).size(), c.size);
        EXPECT_EQ(LoadBitmapPixmap(c.id).size(), c.size);
    }
    // 1023 is a gap inside the range, 1003 and 1031 lie just outside it, and 1031 is the cursor's
    // number.
    for (const uint32_t missing : {0u, 1003u, 1023u, 1031u})
        EXPECT_TRUE(LoadBitmapResource(missing).isNull()) << missing;
}

TEST(Artwork, PanelGreyTrackAndThumbAreWhereTheSlidersExpectThem) {
    const QRgb grey = qRgb(0xAE, 0xAE, 0xAE);
    const QRgb light = qRgb(0xDF, 0xDF, 0xDF);
    const QImage background = LoadBitmapResource(1004);
    // An empty rectangle means that no pixel differs from the panel grey.
    EXPECT_EQ(MatchingBounds(background, [&](QRgb p) { return p != grey; }), QRect());

    const QImage track = LoadBitmapResource(1021);
    // Columns 8 to 46 and rows 9 to 12, which leaves 8 columns free on either side of the 55.
    EXPECT_EQ(MatchingBounds(track, [&](QRgb p) { return p == light; }), QRect(8, 9, 39, 4));
    // The top row is light only at both ends and around the centre column 27; the next loop checks
    // the grey beside each of these marks.
    for (const int x : {8, 9, 26, 27, 28, 45, 46})
        EXPECT_EQ(Pixel(track, x, 9), light) << x;
    for (const int x : {10, 25, 29, 44})
        EXPECT_EQ(Pixel(track, x, 9), grey) << x;

    const QImage thumb = LoadBitmapResource(1017);
    // Full width, rows 4 to 18; column 5 is the middle one, checked at both tips.
    EXPECT_EQ(MatchingBounds(thumb, [&](QRgb p) { return p != grey; }), QRect(0, 4, 11, 15));
    EXPECT_EQ(Pixel(thumb, 5, 4), qRgb(0x56, 0x56, 0x56));
    EXPECT_EQ(Pixel(thumb, 5, 18), qRgb(0x56, 0x56, 0x56));
}

TEST(Artwork, HandCursorPointsWithItsFingertip) {
    EXPECT_FALSE(LoadCursorResource(1006).has_value());
    const auto hand = LoadCursorResource(1031);
    ASSERT_TRUE(hand.has_value());
    EXPECT_EQ(hand->hotSpot(), QPoint(5, 0));
    const QImage image = hand->pixmap().toImage();
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(image.pixel(5, 0)), 255);  // the hot spot is on the hand
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}
