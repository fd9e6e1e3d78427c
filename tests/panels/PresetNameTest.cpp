// The pure parts of editing presets: the name rule, the JSON text of a name, where names go on the canvas.
#include "panels/JsonText.h"
#include "panels/PresetLabels.h"
#include "panels/PresetName.h"

#include "RectCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelomira;

// The limit counts bytes, not characters: 62 x's and one two-byte character are 63 characters but
// 64 bytes, so TooLong. Controls are judged by character, which is why C2 85 is refused while C2
// A0 passes.
TEST(PresetName, TheCamerasRuleBytesUtf8AndControls) {
    const struct {
        const char* name;
        // A std::string can carry a NUL, but that row must also give its length of 5, or the text
        // would end after "Do" and pass as a good name. The Latin-1 row splits its literal because
        // a hex escape swallows any hex digit that follows, here the "e".
        std::string text;
        PresetNameProblem problem;
    } rows[] = {
        {"a plain name", "Dock", PresetNameProblem::None},
        {"one byte", "A", PresetNameProblem::None},
        {"63 bytes", std::string(63, 'x'), PresetNameProblem::None},
        {"umlauts and a four-byte character", "Grüße \xF0\x9F\x93\xB7", PresetNameProblem::None},
        {"quotes and backslashes are text", R"(A "B" \C)", PresetNameProblem::None},
        {"empty", "", PresetNameProblem::Empty},
        {"64 bytes", std::string(64, 'x'), PresetNameProblem::TooLong},
        {"62 bytes and a two-byte character", std::string(62, 'x') + "\xC3\xBC", PresetNameProblem::TooLong},
        {"a tab", "Dock\tNorth", PresetNameProblem::ControlCharacter},
        {"a NUL byte", std::string("Do\0ck", 5), PresetNameProblem::ControlCharacter},
        {"DEL", "Dock\x7F", PresetNameProblem::ControlCharacter},
        {"a C1 control (U+0085)", "Dock\xC2\x85", PresetNameProblem::ControlCharacter},
        {"U+00A0 is no control", "Dock\xC2\xA0", PresetNameProblem::None},
        {"Latin-1, not UTF-8",
         "Gr\xFC\xDF"
         "e",
         PresetNameProblem::NotUtf8},
        {"a stray continuation byte", "\x80", PresetNameProblem::NotUtf8},
        {"cut short", "Dock\xE2\x82", PresetNameProblem::NotUtf8},
        {"overlong slash", "\xC0\xAF", PresetNameProblem::NotUtf8},
        {"overlong three bytes", "\xE0\x80\xAF", PresetNameProblem::NotUtf8},
        {"a surrogate", "\xED\xA0\x80", PresetNameProblem::NotUtf8},
        {"past U+10FFFF", "\xF4\x90\x80\x80", PresetNameProblem::NotUtf8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CheckPresetName(row.text), row.problem);
    }
}

// The result has no enclosing quotes. Tab, newline and carriage return take their short forms, the
// other two control bytes four lower-case hex digits. Byte 7F passes unchanged, although the name
// rule refuses it.
TEST(JsonText, QuotesBackslashesAndControlsEscapedUtf8Kept) {
    const struct {
        std::string text;
        std::string escaped;
    } rows[] = {
        {"Dock", "Dock"},
        {R"(say "hi")", R"(say \"hi\")"},
        {R"(C:\cams\)", R"(C:\\cams\\)"},
        {"Grüße", "Grüße"},
        {"a\tb\nc\rd", R"(a\tb\nc\rd)"},
        {std::string("\x01\x1F", 2), R"(\u0001\u001f)"},
        {"\x7F", "\x7F"},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(JsonEscaped(row.text), row.escaped);
    }
}

// A name is centred by its 20 pixels without the shadow: in the box from 10 to 60 it starts at 10
// + (50 - 20) / 2 = 25 and, with the shadow, ends before 46. Inside, it starts one pixel under the
// box's top; below, one pixel under its bottom. For the box from 0 to 10 centring would give -5,
// so the label moves to 0.
TEST(PresetLabels, InsideWhereTheyFitBelowOtherwiseNeverOverAnotherName) {
    const Rect canvas{0, 0, 200, 100};
    // Names 20 pixels wide: 21 by 9 with the shadow.
    const struct {
        const char* name;
        std::vector<LabelCandidate> boxes;
        // The first number of a label is the index in boxes, so it skips names left out: the third
        // box stays 2.
        std::vector<PresetLabel> labels;
    } rows[] = {
        {"inside the top of a roomy box", {{{10, 10, 60, 40}, 20}}, {{0, {25, 11, 46, 20}}}},
        {"below a box too narrow for it", {{{10, 10, 30, 40}, 20}}, {{0, {10, 41, 31, 50}}}},
        {"below a box too low for it", {{{10, 10, 60, 19}, 20}}, {{0, {25, 20, 46, 29}}}},
        {"no name for a box smaller than the font", {{{10, 10, 17, 40}, 20}, {{50, 10, 90, 17}, 20}}, {}},
        {"no name for a preset without one", {{{10, 10, 60, 40}, 0}}, {}},
        {"kept within the canvas's width", {{{0, 10, 10, 30}, 20}}, {{0, {0, 31, 21, 40}}}},
        {"not past the canvas's bottom", {{{10, 80, 20, 95}, 20}}, {}},
        {"the second of two names in one place is left out",
         {{{10, 10, 60, 40}, 20}, {{12, 10, 62, 40}, 20}, {{100, 10, 150, 40}, 20}},
         {{0, {25, 11, 46, 20}}, {2, {115, 11, 136, 20}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<PresetLabel> placed = PlacePresetLabels(row.boxes, canvas);
        // Must stop the test on a mismatch, because the loop indexes both lists by the size of
        // one.
        ASSERT_EQ(placed.size(), row.labels.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].entry, row.labels[i].entry);
            EXPECT_EQ(placed[i].place, row.labels[i].place);
        }
    }
}
