/*
 * Does the arithmetic of preset pages and turns the page indicator's text into numbers and back.
 */
#include "panels/PresetPaging.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace kelomira {
namespace {

// Reads the digits at the front of the range and ignores what follows them: " 3 x" gives 3. A
// number too large for int gives 0.
int LeadingNumber(const std::string& text, size_t from, size_t to) {
    int value = 0;
    const char* begin = text.data() + from;
    const char* end = text.data() + to;
    while (begin != end && *begin == ' ')
        ++begin;
    // from_chars takes no plus sign, so it is skipped here.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [next, error] = std::from_chars(begin, end, value);
    return error == std::errc() ? value : 0;
}

}  // namespace

int PresetPageCount(int presetCount) {
    if (presetCount <= 0)
        return 1;
    // 17 presets give 2 full pages and one more for the remainder, so 3.
    return presetCount / kPresetsPerPage + (presetCount % kPresetsPerPage != 0 ? 1 : 0);
}

PresetPageSlice PresetPage(int presetCount, int page) {
    const int64_t count = std::max(presetCount, 0);
    // Worked in 64 bits so that a huge page number cannot overflow. With 17 presets, page 3 starts
    // at 16 and shows 1; page 4 would start at 24, is held to 17 and shows 0.
    const int64_t first = std::clamp<int64_t>((static_cast<int64_t>(page) - 1) * kPresetsPerPage, 0, count);
    PresetPageSlice slice;
    slice.first = static_cast<int>(first);
    slice.shown = static_cast<int>(std::min<int64_t>(first + kPresetsPerPage, count) - first);
    return slice;
}

std::string PageIndicatorText(int page, int pageCount) {
    return std::to_string(page) + "/" + std::to_string(pageCount);
}

void ReadPageIndicatorText(const std::string& text, int& page, int& pageCount) {
    const size_t slash = text.find('/');
    page = LeadingNumber(text, 0, slash == std::string::npos ? text.size() : slash);
    pageCount = slash == std::string::npos ? 0 : LeadingNumber(text, slash + 1, text.size());
}

}  // namespace kelomira
