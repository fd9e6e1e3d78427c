/*
 * Checks the page arithmetic, eight presets to a page and pages counted from 1, and the
 * "page/count" text that is both written and read back.
 */
#include "panels/PresetPaging.h"

#include <gtest/gtest.h>

using namespace kelomira;

// Page 38 of 300 starts at 37 * 8 = 296 and shows the remaining 4. No presets, or a negative
// number, still make one empty page. A page past the end starts at the preset count and shows
// nothing.
TEST(PresetPaging, PagesAndWhatEachShows) {
    const struct {
        int presets;
        int pages;
        int page;
        int first;
        int shown;
    } rows[] = {
        {0, 1, 1, 0, 0},  {-5, 1, 1, 0, 0},  {1, 1, 1, 0, 1},       {8, 1, 1, 0, 8}, {9, 2, 2, 8, 1},
        {16, 2, 2, 8, 8}, {17, 3, 3, 16, 1}, {300, 38, 38, 296, 4}, {9, 2, 3, 9, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.presets << " presets, page " << row.page);
        EXPECT_EQ(PresetPageCount(row.presets), row.pages);
        const PresetPageSlice slice = PresetPage(row.presets, row.page);
        EXPECT_EQ(slice.first, row.first);
        EXPECT_EQ(slice.shown, row.shown);
    }
}

TEST(PresetPaging, TheIndicatorTextIsThePageState) {
    EXPECT_EQ(PageIndicatorText(2, 3), "2/3");
    const struct {
        const char* text;
        int page;
        int count;
    } rows[] = {{"2/3", 2, 3}, {"12/38", 12, 38}, {"1/1", 1, 1}, {"x/2", 0, 2}, {"4", 4, 0}, {"", 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Starts at -1 because 0 is the expected result for an unreadable part.
        int page = -1;
        int count = -1;
        ReadPageIndicatorText(row.text, page, count);
        EXPECT_EQ(page, row.page);
        EXPECT_EQ(count, row.count);
    }
}
