/*
 * Checks how the registry fetches and keeps the object ids of three device services and how
 * requests are built from them, sent and parsed, against a simulated camera. Faults are given to
 * the camera as a JSON scenario keyed by method name. A newly started camera needs a new log-in
 * and then an Init before a request can carry its ids. The collected debug lines tell a reply the
 * codec refused from a request that failed outright.
 */
#include "DeviceFixture.h"
#include "Morvane.h"
#include "device/DeviceRecords.h"
#include "device/DeviceRequest.h"
#include "device/ServiceRegistry.h"
#include "generation/CoordinateMapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace kelomira;

namespace {

class DeviceTest : public DeviceFixture {
protected:
    static CServiceRegistry& Registry() { return CServiceRegistry::Instance(); }
};

TEST_F(DeviceTest, InitFetchesThreeDistinctIds) {
    EXPECT_TRUE(Registry().Init(loginHandle_));
    EXPECT_EQ(Registry().LoginHandle(), loginHandle_);
    const uint32_t ids[] = {Registry().GetKeloMiraControlId(), Registry().GetConfigManagerId(),
                            Registry().GetPtzId()};
    for (uint32_t id : ids)
        EXPECT_NE(id, 0u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_NE(ids[0], ids[2]);
    // One request per factory: Init neither repeats a fetch nor skips one.
    EXPECT_EQ(Camera().CountRequests("keloMiraControl.factory.instance"), 1u);
    EXPECT_EQ(Camera().CountRequests("configManager.factory.instance"), 1u);
    EXPECT_EQ(Camera().CountRequests("ptz.factory.instance"), 1u);
    EXPECT_TRUE(debug_.Texts().empty());
}

TEST_F(DeviceTest, AFailedConfigurationFactoryLeavesItsIdAndInitStillSucceeds) {
    // The registry lives as long as the process: in a process of its own (as ctest runs each test) the id
    // starts at 0 and stays 0.
    StartCamera(R"({"faults": {"configManager.factory.instance": {"error": true}}})");
    Login();
    // Read before Init, as the value to keep need not be 0 when other tests ran first.
    const uint32_t before = Registry().GetConfigManagerId();
    EXPECT_TRUE(Registry().Init(loginHandle_));
    EXPECT_EQ(Registry().GetConfigManagerId(), before) << "a failed fetch keeps the id it held";
    EXPECT_NE(Registry().GetPtzId(), 0u);
    EXPECT_TRUE(debug_.Texts().empty()) << "a failed request is not a parse failure";
}

TEST_F(DeviceTest, ASecondInitWhoseRequestsFailKeepsTheFirstIds) {
    ASSERT_TRUE(Registry().Init(loginHandle_));
    const uint32_t first[] = {Registry().GetKeloMiraControlId(), Registry().GetConfigManagerId(),
                              Registry().GetPtzId()};
    const int firstHandle = loginHandle_;
    CLIENT_Logout(loginHandle_);  // every request on this handle now fails
    // Init answers true although all three fetches fail, so its result does not say that the ids
    // are fresh.
    EXPECT_TRUE(Registry().Init(firstHandle));
    EXPECT_EQ(Registry().GetKeloMiraControlId(), first[0]);
    EXPECT_EQ(Registry().GetConfigManagerId(), first[1]);
    EXPECT_EQ(Registry().GetPtzId(), first[2]);
    // Leaves the fixture with a live log-in again.
    Login();
}

TEST_F(DeviceTest, AnUnparsableFactoryReplyWritesTheDebugLine) {
    // A reply that is valid JSON but carries no id reaches the codec, which refuses it.
    StartCamera(R"({"faults": {"ptz.factory.instance": {"oversizedBytes": 100}}})");
    Login();
    // Drops lines from the start and the log-in, as the comparison below wants exactly one line.
    debug_.Clear();
    Registry().Init(loginHandle_);
    EXPECT_EQ(debug_.Texts(),
              std::vector<std::string>{"QRX_CLIENT_ParseData  PTZ_GET_INSTANCE_ID failed!\n"});
}

// The registry's id takes the place of %u. The last string is the line written when the codec
// refuses the reply, and 20480 bounds the reply, which the oversized row of 30000 below exceeds.
const DeviceRequest kStatusRequest{R"({"object":%u,"method":"ptz.getStatus","params":null})",
                                   DeviceService::Ptz, 20480, "GetStatus",
                                   "QRX_CLIENT_ParseData PTZ_GET_CMD_STATUS failed!\n"};

TEST_F(DeviceTest, TheRequestPatternFillsTheRecordFromTheReply) {
    ASSERT_TRUE(Registry().Init(loginHandle_));
    EXPECT_EQ(FormatDeviceRequest(loginHandle_, kStatusRequest),
              "{\"object\":" + std::to_string(Registry().GetPtzId()) +
                  ",\"method\":\"ptz.getStatus\",\"params\":null}");
    // Zeroed, so a record left unfilled has an empty state and fails the check.
    PtzStatus status{};
    const DeviceRequestResult result =
        SendDeviceRequest(loginHandle_, kStatusRequest, &status, sizeof status);
    EXPECT_TRUE(result.sent);
    EXPECT_TRUE(result.parsed);
    EXPECT_TRUE(std::strcmp(status.state, "Idle") == 0 || std::strcmp(status.state, "Moving") == 0)
        << status.state;
    EXPECT_TRUE(debug_.Texts().empty());
}

TEST_F(DeviceTest, AFailedRequestIsNotParsedAndLeavesTheRecord) {
    ASSERT_TRUE(Registry().Init(loginHandle_));
    struct Row {
        const char* name;
        const char* fault;
    };
    const Row rows[] = {
        {"error reply", R"({"error": true})"},
        {"dropped connection", R"({"drop": true})"},
        {"malformed reply", R"({"malformed": true})"},
        {"reply over capacity", R"({"oversizedBytes": 30000})"},
    };
    // Each row gets a camera of its own, hence the new log-in and Init. The drop row, for one,
    // becomes {"faults": {"ptz.getStatus": {"drop": true}}}.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartCamera(std::string(R"({"faults": {"ptz.getStatus": )") + row.fault + "}}");
        Login();
        ASSERT_TRUE(Registry().Init(loginHandle_));
        PtzStatus status;
        // A pattern in place of zeroes shows a write of zeroes too; both records are filled by
        // memset, so padding bytes compare equal.
        std::memset(&status, 0x5A, sizeof status);
        const DeviceRequestResult result =
            SendDeviceRequest(loginHandle_, kStatusRequest, &status, sizeof status);
        EXPECT_FALSE(result.sent);
        EXPECT_FALSE(result.parsed);
        PtzStatus pattern;
        std::memset(&pattern, 0x5A, sizeof pattern);
        EXPECT_EQ(std::memcmp(&status, &pattern, sizeof status), 0);
        EXPECT_TRUE(debug_.Texts().empty());
    }
}

TEST_F(DeviceTest, ExtraPlaceholdersTakeTheRequestsOwnArguments) {
    ASSERT_TRUE(Registry().Init(loginHandle_));
    // The id goes to %u first, then the extra arguments fill %s and %d in order: StartTour and 2.
    // The text around them, odd blanks included, stays as written.
    const DeviceRequest start{
        R"({"object":%u, "method" : "ptz.start", "params" : {"channel" : 0, "code" : "%s","arg1" : %d,"arg2" : 0,"arg3" : 0}})",
        DeviceService::Ptz, 1024};
    EXPECT_EQ(
        FormatDeviceRequest(loginHandle_, start, "StartTour", 2),
        "{\"object\":" + std::to_string(Registry().GetPtzId()) +
            R"(, "method" : "ptz.start", "params" : {"channel" : 0, "code" : "StartTour","arg1" : 2,"arg2" : 0,"arg3" : 0}})");
}

TEST_F(DeviceTest, EachLoginsRequestsCarryTheIdsOfItsOwnCamera) {
    // Two cameras pick different ids; the second log-in must not send the first panel's requests with its
    // ids.
    camera::CameraOptions options;
    options.password = kPassword;
    options.keyIterations = 10000;
    camera::CameraServer second(options);
    std::string error;
    ASSERT_TRUE(second.Start(&error)) << error;
    int loginError = 0;
    const int secondHandle =
        CLIENT_LoginEx("127.0.0.1", second.Port(), "admin", kPassword, 0, nullptr, nullptr, 0, &loginError);
    ASSERT_GT(secondHandle, 0) << CLIENT_ErrorText(loginError);
    ASSERT_TRUE(Registry().Init(loginHandle_));
    // Both log-ins are set up before a status request is sent, so ids held once for the process
    // would be the second camera's by now.
    ASSERT_TRUE(Registry().Init(secondHandle));

    for (const int handle : {loginHandle_, secondHandle}) {
        SCOPED_TRACE(handle == loginHandle_ ? "the first camera" : "the second camera");
        PtzStatus status{};
        const DeviceRequestResult result = SendDeviceRequest(handle, kStatusRequest, &status, sizeof status);
        EXPECT_TRUE(result.sent && result.parsed);
        auto points = std::make_unique<PointList>();
        points->count = 1;
        points->entries[0].position[0] = 180;
        points->entries[0].position[1] = 30;
        points->entries[0].position[2] = 1;
        GetKeloMiraPoints(*points, handle, {0, 0, 480, 120});
        // A box left at zeroes has equal edges and fails this strict check.
        EXPECT_GT(points->entries[0].box.right, points->entries[0].box.left)
            << "the point exchange was answered";
    }
    // One request per camera; if both had gone to one, the counts would be 2 and 0.
    EXPECT_EQ(Camera().CountRequests("ptz.getStatus"), 1u);
    EXPECT_EQ(second.CountRequests("ptz.getStatus"), 1u);
    CLIENT_Logout(secondHandle);
}

}  // namespace
