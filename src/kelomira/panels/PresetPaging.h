#pragma once

#include <string>

namespace kelomira {

// Eight presets a page; pages count from 1.
constexpr int kPresetsPerPage = 8;

// At least one page, also without presets.
int PresetPageCount(int presetCount);

// The presets page shows: the index of its first preset and how many it shows (0 for a page past the end).
struct PresetPageSlice {
    int first = 0;
    int shown = 0;
};
PresetPageSlice PresetPage(int presetCount, int page);

// The page indicator's text, "page/count", and back. A part that is no number reads as 0.
std::string PageIndicatorText(int page, int pageCount);
void ReadPageIndicatorText(const std::string& text, int& page, int& pageCount);

}  // namespace kelomira
