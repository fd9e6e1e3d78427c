/*
 * Tests how handles made by CreateKeloMira and given back by ReleaseKeloMira govern the loading of
 * the codec library. The tests compare the app singleton's own account (instance count, loaded
 * flag) with what the dynamic loader reports for the process. The fixture points the module at the
 * built libraries before a test and demands a count of zero afterwards, because the singleton
 * outlives each test and a leftover handle would distort the next one. The last two tests call the
 * QRX_CLIENT functions with a handle alive and with none.
 */
#include "DebugCapture.h"
#include "KeloMira.h"
#include "QrxRecords.h"
#include "host/KeloMiraApp.h"
#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace kelomira;

namespace {

const std::string kCodecPath = std::string(KELOMIRA_LIB_DIR) + "/libQrxJsonsdk.so";

// RTLD_NOLOAD makes dlopen succeed only if the library is already resident, so asking does not
// load it.
bool IsCodecInProcess() {
    void* library = dlopen(kCodecPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return false;
    // A successful probe still adds a reference. Without this dlclose the library would stay
    // mapped after the last release, and the checks that it is gone would fail.
    dlclose(library);
    return true;
}

class ModuleLifetime : public ::testing::Test {
protected:
    void SetUp() override { kelomira::SetModuleDirectoryForTesting(KELOMIRA_LIB_DIR); }
    void TearDown() override {
        kelomira::SetModuleDirectoryForTesting("");
        ASSERT_EQ(App().InstanceCount(), 0) << "a test left handles behind";
    }
    static CKeloMiraApp& App() { return CKeloMiraApp::Instance(); }

    DebugCapture debug_;
};

TEST_F(ModuleLifetime, CreateReleaseCreateLoadsTheCodecEachTime) {
    IKeloMira* first = CreateKeloMira(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(App().InstanceCount(), 1);
    EXPECT_TRUE(App().IsCodecLoaded());
    EXPECT_TRUE(IsCodecInProcess());

    ReleaseKeloMira(first);
    EXPECT_EQ(App().InstanceCount(), 0);
    EXPECT_FALSE(App().IsCodecLoaded());
    EXPECT_EQ(App().CodecLibrary(), nullptr);
    EXPECT_FALSE(IsCodecInProcess());

    IKeloMira* second = CreateKeloMira(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(App().InstanceCount(), 1);
    EXPECT_TRUE(IsCodecInProcess());
    ReleaseKeloMira(second);
    EXPECT_TRUE(debug_.Texts().empty());
}

TEST_F(ModuleLifetime, TheLastReleaseUnloadsTheCodec) {
    IKeloMira* first = CreateKeloMira(0);
    IKeloMira* second = CreateKeloMira(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(App().InstanceCount(), 2);
    // The count goes from 2 to 1 here and the codec must stay; only the step from 1 to 0 unloads
    // it.
    ReleaseKeloMira(first);
    EXPECT_EQ(App().InstanceCount(), 1);
    EXPECT_TRUE(IsCodecInProcess());
    ReleaseKeloMira(second);
    EXPECT_FALSE(IsCodecInProcess());
}

TEST_F(ModuleLifetime, ReleasingNullOnlyWarns) {
    IKeloMira* handle = CreateKeloMira(0);
    ASSERT_NE(handle, nullptr);
    // Drops whatever was captured so far, so that the comparison below sees the text of the null
    // release alone.
    debug_.Clear();
    ReleaseKeloMira(nullptr);
    EXPECT_EQ(debug_.Texts(), std::vector<std::string>{"Warning: ReleaseKeloMira is NULL Pointer!\n"});
    EXPECT_EQ(App().InstanceCount(), 1);
    EXPECT_TRUE(App().IsCodecLoaded());
    ReleaseKeloMira(handle);
}

TEST_F(ModuleLifetime, ACodecThatCannotBeLoadedGivesNullAndWhatFailed) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const auto directory =
        std::filesystem::temp_directory_path() / ("kelomira-nocodec-" + std::to_string(getpid()));
    const auto codec = directory / "libQrxJsonsdk.so";
    struct Row {
        const char* name;
        std::optional<std::string> contents;  // none: no file at all
        const char* line;
    };
    const Row rows[] = {
        {"missing", std::nullopt, "[ERROR]Load QRXJsonSdk err: 0x2\n"},     // ENOENT
        {"not a library", "garbage", "[ERROR]Load QRXJsonSdk err: 0x8\n"},  // ENOEXEC
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty folder, so a file left by an aborted run cannot turn the
        // "missing" row into another case.
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        if (row.contents)
            std::ofstream(codec, std::ios::binary) << *row.contents;
        kelomira::SetModuleDirectoryForTesting(directory.string());
        debug_.Clear();

        EXPECT_EQ(CreateKeloMira(0), nullptr);
        EXPECT_EQ(App().InstanceCount(), 0);
        EXPECT_FALSE(App().IsCodecLoaded());
        EXPECT_EQ(debug_.Texts(), std::vector<std::string>{row.line});

        // A failed load is retried by the next create.
        kelomira::SetModuleDirectoryForTesting(KELOMIRA_LIB_DIR);
        // This release brings the count back to zero, so the next row's create has to load the
        // codec afresh from the broken folder.
        IKeloMira* handle = CreateKeloMira(0);
        EXPECT_NE(handle, nullptr);
        ReleaseKeloMira(handle);
    }
    std::filesystem::remove_all(directory);
}

TEST_F(ModuleLifetime, CodecBridgeReachesTheLoadedCodec) {
    IKeloMira* handle = CreateKeloMira(0);
    ASSERT_NE(handle, nullptr);
    uint32_t id = 0;
    int used = 0;
    EXPECT_NE(QRX_CLIENT_ParseData("getInstanceID", R"({"result": 3417})", &id, sizeof id, &used), 0);
    EXPECT_EQ(id, 3417u);

    PointList list{};
    list.count = 1;
    list.objectId = 5;
    list.entries[0].position[0] = 12.5;
    // Zeroed, so that the search below reads a terminated string even if nothing was written.
    char request[4096] = {};
    QRX_CLIENT_PacketData("getKeloMiraPoints", &list, sizeof list, request, sizeof request);
    EXPECT_NE(std::string(request).find("12.5"), std::string::npos) << request;
    EXPECT_TRUE(debug_.Texts().empty());
    ReleaseKeloMira(handle);
}

TEST_F(ModuleLifetime, CodecBridgeWithoutCodecFailsWithItsText) {
    ASSERT_FALSE(App().IsCodecLoaded());
    // The 7 here and the "untouched" below are markers: a failing call must return 0 and leave the
    // caller's output as it was.
    uint32_t id = 7;
    EXPECT_EQ(QRX_CLIENT_ParseData("getInstanceID", R"({"result": 1})", &id, sizeof id, nullptr), 0);
    EXPECT_EQ(id, 7u);
    char out[16] = "untouched";
    EXPECT_EQ(QRX_CLIENT_PacketData("getKeloMiraPoints", &id, sizeof id, out, sizeof out), 0);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(
        debug_.Texts(),
        (std::vector<std::string>{
            "[FAILED]GetProcAddress(g_QRXJsonSdk = 0x0, szName = QRX_CLIENT_ParseData), err = 0x9\n\n",
            "[FAILED]GetProcAddress(g_QRXJsonSdk = 0x0, szName = QRX_CLIENT_PacketData), err = 0x9\n\n"}));
}

}  // namespace
