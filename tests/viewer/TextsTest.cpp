// The texts the viewer gives the panel, and its messages for the stream client's codes.
#include "HostTexts.h"
#include "LoginMessages.h"
#include "Morvane.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace kelomira::viewer;

namespace {

// Every key the panel passes to its host's lookup.
const char* const kPanelKeys[] = {"KeloMira",
                                  "w_Preset",
                                  "w_Auto-Tour",
                                  "w_Refresh",
                                  "GOTO",
                                  "2400",
                                  "4800",
                                  "Slider1",
                                  "Generate",
                                  "Stop",
                                  "Start",
                                  "NONE",
                                  "emptyTour",
                                  "Generate KeloMira Failed!",
                                  "Generate KeloMira Failed,Please stop",
                                  "None",
                                  "w_Auto-Scan",
                                  "w_Pattern",
                                  "w_Auto-Pan",
                                  "w_HeatMap",
                                  "tip_PositionMode",
                                  "tip_PresetMode",
                                  "tip_TourMode",
                                  "tip_Generate",
                                  "tip_SizeSlider",
                                  "tip_GotoBadge",
                                  "tip_FullImage",
                                  "tip_ScaledImage",
                                  "tip_PresetSlot",
                                  "tip_PreviousPresets",
                                  "tip_NextPresets",
                                  "tip_TourSlot",
                                  "note_NoDirectControl",
                                  "note_PresetsFixed",
                                  "note_PresetSaveRefused",
                                  "note_PresetRenameRefused",
                                  "note_PresetDeleteRefused",
                                  "note_NoFreePresetNumber",
                                  "menu_SavePreset",
                                  "menu_RenamePreset",
                                  "menu_DeletePreset",
                                  "dlg_PresetNameTitle",
                                  "dlg_PresetNamePrompt",
                                  "dlg_Ok",
                                  "dlg_Cancel",
                                  "dlg_NameEmpty",
                                  "dlg_NameTooLong",
                                  "dlg_NameNotUtf8",
                                  "dlg_NameControl",
                                  ""};

// Adding a key to the panel means adding it both to kPanelKeys and to the host's table. The loop
// finds a key missing from the table, and the size comparison after it finds one the table has in
// excess. Since the set keeps a repeated key once, kPanelKeys must not list a key twice either, or
// the sizes would differ.
TEST(HostTexts, EveryPanelKeyHasAnEnglishAndAGermanText) {
    const TextLookupProc lookup = HostTextLookup();
    std::set<std::string> listed;
    for (const HostText& text : HostTexts())
        listed.insert(text.key);
    int differ = 0;
    for (const char* key : kPanelKeys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(listed.count(key), 1u);
        // One lookup procedure serves every language; the user data passed along with the key is
        // what selects the language.
        const std::string english = lookup(key, HostTextLookupData(TextLanguage::English), 0);
        const std::string german = lookup(key, HostTextLookupData(TextLanguage::German), 0);
        // An empty key is let off these checks, as there is no text to demand for it, but it must
        // still be listed and come back unchanged in the Keys language.
        if (*key != '\0') {
            EXPECT_FALSE(english.empty());
            EXPECT_FALSE(german.empty());
            // An unknown key comes back as it is, so an underscore, as in "w_Preset", betrays a
            // missing text. Keys without one, such as "Generate", are not caught here.
            EXPECT_EQ(english.find('_'), std::string::npos) << "no key shows through";
        }
        // The comparison adds 1 for each key whose two texts differ. It is a count and not a check
        // per key because some texts, such as numbers, may well be the same in both languages.
        differ += english != german;
        EXPECT_STREQ(lookup(key, HostTextLookupData(TextLanguage::Keys), 0), key);
    }
    EXPECT_EQ(listed.size(), std::size(kPanelKeys)) << "no texts for keys the panel never asks about";
    EXPECT_GE(differ, 12) << "German is not English";
    // One fixed pair, since the count above would also accept texts that differ without being
    // German.
    EXPECT_STREQ(lookup("Generate", HostTextLookupData(TextLanguage::German), 0), "Erstellen");
}

TEST(HostTexts, UnknownKeysComeBackAsTheyAre) {
    for (TextLanguage language : {TextLanguage::English, TextLanguage::German, TextLanguage::Keys}) {
        EXPECT_STREQ(HostTextFor(language, "w_Something-New"), "w_Something-New");
        // Holds for all three languages, so none of them may be represented by a null pointer, not
        // even the first.
        EXPECT_NE(HostTextLookupData(language), nullptr) << "the panel calls the lookup only with user data";
    }
}

TEST(LoginMessages, EveryCodeOfTheStreamClientHasItsOwnSentence) {
    std::set<std::string> sentences;
    // The codes are walked as one unbroken range, so a code added past MORVANE_ERR_NOT_INITIALIZED
    // is tested only once the upper bound moves with it.
    for (int code = MORVANE_ERR_INVALID_ARGUMENT; code <= MORVANE_ERR_NOT_INITIALIZED; ++code) {
        SCOPED_TRACE(code);
        const std::string sentence = LoginErrorMessage(code).toStdString();
        // insert reports false in second when the sentence is already there, so two codes that
        // share a sentence fail at the later one.
        EXPECT_TRUE(sentences.insert(sentence).second) << sentence;
        EXPECT_EQ(sentence.find("error " + std::to_string(code)), std::string::npos) << "not the fallback";
        EXPECT_EQ(sentence.back(), '.');
    }
    // A code with no sentence of its own must still show its number, so that the user can report
    // it.
    EXPECT_NE(LoginErrorMessage(4242).toStdString().find("4242"), std::string::npos);
}

}  // namespace
