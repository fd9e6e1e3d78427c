// The module exports bridge functions of the same names as the codec, so the codec must show exactly its two
// functions and bind its own symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string RunCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    if (!pipe) {
        return output;
    }
    char chunk[4096];
    while (size_t read = std::fread(chunk, 1, sizeof chunk, pipe.get())) {
        output.append(chunk, read);
    }
    return output;
}

TEST(LibraryExports, OnlyTheTwoCodecFunctionsAreExported) {
    std::istringstream lines(RunCommand("nm -D --defined-only --format=posix '" QRXJSON_LIBRARY_FILE "'"));
    std::set<std::string> exported;
    for (std::string name, type; lines >> name >> type && std::getline(lines, type);) {
        exported.insert(name);
    }
    EXPECT_EQ(exported, (std::set<std::string>{"QRX_CLIENT_PacketData", "QRX_CLIENT_ParseData"}));
}

TEST(LibraryExports, BindsItsOwnSymbols) {
    EXPECT_NE(RunCommand("readelf -d '" QRXJSON_LIBRARY_FILE "'").find("SYMBOLIC"), std::string::npos);
}

}  // namespace
