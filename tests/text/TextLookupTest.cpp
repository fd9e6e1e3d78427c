#include "text/TextLookup.h"

#include <gtest/gtest.h>

#include <string>

using kelomira::CTextLookup;

namespace {

// A host that answers every key from one buffer it overwrites, as hosts often do.
const char* TranslateIntoOneBuffer(const char* key, void* userData, int reserved) {
    static std::string buffer;
    // Dereferences userData, so a call with null user data would crash the test rather than pass
    // unnoticed.
    ++*static_cast<int*>(userData);
    buffer = std::string("T:") + key + ":" + std::to_string(reserved);
    return buffer.c_str();
}

const char* AnswerNothing(const char*, void* userData, int) {
    ++*static_cast<int*>(userData);
    return nullptr;
}

}  // namespace

TEST(TextLookup, KeysComeBackUnchangedWithoutAFunctionOrWithoutUserData) {
    CTextLookup lookup;
    EXPECT_EQ(lookup.LookupText("w_Preset"), "w_Preset");
    lookup.SetHook(TranslateIntoOneBuffer, nullptr);  // the function is not called at all
    EXPECT_EQ(lookup.LookupText("Generate"), "Generate");
    EXPECT_EQ(lookup.LookupText(nullptr), "");
}

TEST(TextLookup, EachHostTextIsCopiedAtOnce) {
    int calls = 0;
    CTextLookup lookup;
    lookup.SetHook(TranslateIntoOneBuffer, &calls);
    const std::string first = lookup.LookupText("Start");
    const std::string second = lookup.LookupText("Stop", 7);
    // Compared only after the second call has overwritten the host's buffer with T:Stop:7, so
    // first must own its characters. The 0 is what the host receives when the second argument is
    // left out.
    EXPECT_EQ(first, "T:Start:0");
    EXPECT_EQ(second, "T:Stop:7");
    EXPECT_EQ(calls, 2);
}

TEST(TextLookup, NoTextFromTheHostGivesTheKey) {
    int calls = 0;
    CTextLookup lookup;
    lookup.SetHook(AnswerNothing, &calls);
    EXPECT_EQ(lookup.LookupText("emptyTour"), "emptyTour");
    // The host was asked once, so the key is a fallback and not a skipped call.
    EXPECT_EQ(calls, 1);
}
