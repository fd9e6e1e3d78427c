/*
 * Covers the two replaceable outputs, the debug sink and the message box hook. Each setter returns
 * the previous receiver, and each test puts it back before it ends, since its lambda refers to
 * local variables.
 */
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DebugOutput, SinkReceivesExactTextsAndCanBeRestored) {
    std::vector<std::string> texts;
    auto previous = kelomira::SetDebugSink([&](const std::string& text) { texts.push_back(text); });
    kelomira::DebugOutput("plain\n");
    kelomira::DebugOutputF("[ERROR]Load QRXJsonSdk err: 0x%X\n", 2u);
    kelomira::DebugOutputF("%s", "");
    kelomira::SetDebugSink(std::move(previous));
    kelomira::DebugOutput("goes to the default sink\n");
    EXPECT_EQ(texts, (std::vector<std::string>{"plain\n", "[ERROR]Load QRXJsonSdk err: 0x2\n", ""}));
}

TEST(MessageBox, HookReceivesTextAndCaption) {
    std::string seen;
    // Caption and text are joined in reverse order, so swapped arguments would show.
    auto previous = kelomira::SetMessageBoxHook(
        [&](const std::string& text, const std::string& caption) { seen = caption + "|" + text; });
    kelomira::ShowMessageBox("AfxParseURL failed", "Tip");
    kelomira::SetMessageBoxHook(std::move(previous));
    EXPECT_EQ(seen, "Tip|AfxParseURL failed");
}
