/*
 * Checks the presets of a camera started without a scenario in two steps. The module's own request
 * pattern fetches the list, which needs the registry filled first for the object ids. Then the
 * same record goes through the point exchange by hand, packed, sent and parsed with the client
 * library's calls, so that the boxes checked are the camera's own.
 */
#include "DeviceFixture.h"
#include "KeloMira.h"
#include "Morvane.h"
#include "device/DeviceRecords.h"
#include "device/DeviceRequest.h"
#include "device/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelomira;

namespace {

const DeviceRequest kPresetList{R"({"object":%u, "method":"ptz.getPresets","params":null})",
                                DeviceService::Ptz, 53248, "GetPtzPreset"};
const DeviceRequest kPresetConfig{
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzPreset"}})",
    DeviceService::ConfigManager, 53248, "PtzPreset"};

using DefaultCamera = DeviceFixture;

// The camera without a scenario, as the panels meet it: twelve presets, each seen inside the panorama frame.
TEST_F(DefaultCamera, PresetsLieInsideThePanoramaFrame) {
    InitRegistry();
    auto presets = std::make_unique<PointList>();
    EXPECT_TRUE(SendDeviceRequest(loginHandle_, kPresetList, presets.get(), sizeof(PointList)).parsed);
    // Both replies land in the same record, so the count below is the second one's.
    EXPECT_TRUE(SendDeviceRequest(loginHandle_, kPresetConfig, presets.get(), sizeof(PointList)).parsed);
    ASSERT_EQ(presets->count, 12);

    // The camera's own answer, before any clamping by the module.
    presets->objectId = CServiceRegistry::Instance().GetKeloMiraControlId();
    std::vector<char> buffer(53248);
    QRX_CLIENT_PacketData("getKeloMiraPoints", presets.get(), sizeof(PointList), buffer.data(),
                          static_cast<int>(buffer.size()));
    // Copied out because the reply is written into the same buffer.
    const std::string request(buffer.data());
    ASSERT_NE(
        CLIENT_SyncRequest(loginHandle_, request.c_str(), buffer.data(), static_cast<int>(buffer.size())), 0)
        << CLIENT_ErrorText(CLIENT_GetLastError());
    ASSERT_NE(
        QRX_CLIENT_ParseData("getKeloMiraPoints", buffer.data(), presets.get(), sizeof(PointList), nullptr),
        0);
    ASSERT_EQ(presets->count, 12);
    for (int i = 0; i < presets->count; ++i) {
        const PointEntry& preset = presets->entries[i];
        SCOPED_TRACE(preset.number);
        EXPECT_EQ(preset.number, i + 1);
        EXPECT_GE(preset.box.left, 0);
        EXPECT_GE(preset.box.top, 0);
        // A box may end exactly on the frame's edge at 4800 or 1200, but the two strict checks
        // rule out an empty one.
        EXPECT_LE(preset.box.right, 4800);
        EXPECT_LE(preset.box.bottom, 1200);
        EXPECT_LT(preset.box.left, preset.box.right);
        EXPECT_LT(preset.box.top, preset.box.bottom);
    }
}

}  // namespace
