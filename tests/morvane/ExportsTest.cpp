/*
 * Runs nm over the built shared library, gathers the names of the dynamic symbols it defines and
 * compares them with a fixed list. A missing function fails the test just as an extra one does, so
 * the list changes together with the interface.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// The host loads this library beside others: nothing but the documented functions may be visible.
TEST(ClientLibrary, ExportsExactlyTheClientFunctions) {
    const std::string command = std::string("nm -D --defined-only ") + KELOMIRA_LIB_DIR + "/libMorvane.so";
    // A stream from popen must be closed with pclose. If nm cannot run, the stream still opens but
    // the set stays empty, and the comparison fails.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) {
            symbols.insert(name);
        }
    }
    const std::set<std::string> expected = {"CLIENT_Init",
                                            "CLIENT_LoginEx",
                                            "CLIENT_Logout",
                                            "CLIENT_SyncRequest",
                                            "CLIENT_SyncRequestTimeout",
                                            "CLIENT_ErrorText",
                                            "CLIENT_GetLastError",
                                            "CLIENT_SetTimeouts"};
    EXPECT_EQ(symbols, expected);
}

}  // namespace
