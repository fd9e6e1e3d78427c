#include "platform/TextFormat.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = kelomira::FormatTextV(format, args);
    va_end(args);
    return text;
}

TEST(TextFormat, NumbersKeepTheirPointUnderACommaLocale) {
    // Build a German locale for this test alone; hosts often run in one. Its sources come with the package
    // locales of scripts/packages.txt, so a machine without them is set up wrongly: that fails, since a skip
    // would leave a green run that never checked.
    const auto dir = std::filesystem::temp_directory_path() / ("kelomira-locale-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string command =
        "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove_all(dir);
        FAIL() << "localedef cannot build de_DE: is the package locales installed?";
    }
    setenv("LOCPATH", dir.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char plain[32];
    std::snprintf(plain, sizeof plain, "%f", 0.5);
    EXPECT_STREQ(plain, "0,500000") << "the locale itself uses a comma";

    EXPECT_EQ(Format(R"({"position":[%f,%f,%f]})", 120.5, -12.25, 1.0),
              R"({"position":[120.500000,-12.250000,1.000000]})");

    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
}

TEST(TextFormat, LongTextsAreWhole) {
    const std::string long_text(5000, 'x');
    EXPECT_EQ(Format("[%s|%u]", long_text.c_str(), 7u), "[" + long_text + "|7]");
    EXPECT_EQ(Format("%s", ""), "");
}

}  // namespace
