/*
 * Runs a camera inside the test process, plants faults in it and checks what the stream-client
 * library reports for each. The first test loads its faults from a scenario file at start-up and
 * walks a table with one request per faulted method. The second plants a single fault on a running
 * camera and compares what arrived with what was executed. Both need the handlers on the router
 * and CLIENT_Init done before Login, whose handle carries the requests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "CameraTestSupport.h"
#include "rpc/RpcErrors.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Every fault kind, from a scenario file, as the stream-client library sees it.
TEST(CameraFaults, EachKindReachesTheClientAsItsOwnFailure) {
    TempDir dir;
    // Each entry pairs a method with one fault. An error given as an object carries its own code
    // and message, while a plain true yields RpcInjectedFault. The last reply bears an id that no
    // request here reaches, so it can't be matched to the one that was sent.
    const json scenario = {
        {"faults",
         {{"ptz.getStatus", {{"error", {{"code", 4242}, {"message", "Busy"}}}}},
          {"made.upMethod", {{"error", true}}},
          {"ptz.start", {{"drop", true}}},
          {"configManager.getConfig", {{"malformed", true}}},
          {"ptz.getPresets", {{"oversizedBytes", 70000}}},
          {"ptz.getTours", {{"oversizedBytes", 1000}}},
          {"test.echo", {{"delayMs", 200}}},
          {"made.strayReply", {{"reply", {{"id", 9007199254740991u}, {"result", true}}}}}}}};
    WriteFile(dir.File("scenario.json"), scenario.dump());
    camera::CameraOptions options = TestCameraOptions();
    options.scenarioPath = dir.File("scenario.json").string();
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);
    RegisterEcho(camera->Router());
    RegisterEcho(camera->Router(), "ptz.start");
    RegisterEcho(camera->Router(), "ptz.getStatus");
    ASSERT_EQ(CLIENT_Init(), 1);
    LoginResult login = Login(camera->Port());
    ASSERT_GT(login.handle, 0);

    // The capacity is the room offered for the reply, and it decides the two oversized cases:
    // 70000 bytes don't fit in 63488 and fail, while 1000 fit in 5120 and arrive whole.
    struct Case {
        const char* name;
        const char* method;
        int capacity;
        int expectedError;
        int expectedCode;        // error code in the reply, 0 for none
        std::size_t replyBytes;  // exact reply size when it succeeds, 0 for any
        std::chrono::milliseconds atLeast;
    } cases[] = {
        {"error reply with its code", "ptz.getStatus", 5120, MORVANE_ERR_DEVICE_ERROR, 4242, 0, 0ms},
        {"error on a method nobody knows", "made.upMethod", 5120, MORVANE_ERR_DEVICE_ERROR,
         camera::RpcInjectedFault, 0, 0ms},
        {"dropped connection", "ptz.start", 1024, MORVANE_ERR_UNREACHABLE, 0, 0, 0ms},
        {"malformed reply", "configManager.getConfig", 51200, MORVANE_ERR_PROTOCOL, 0, 0, 0ms},
        {"oversized reply", "ptz.getPresets", 63488, MORVANE_ERR_REPLY_TOO_LARGE, 0, 0, 0ms},
        {"large reply that fits", "ptz.getTours", 5120, MORVANE_OK, 0, 1000, 0ms},
        {"delayed reply", "test.echo", 5120, MORVANE_OK, 0, 0, 200ms},
        {"canned reply under another id", "made.strayReply", 5120, MORVANE_ERR_PROTOCOL, 0, 0, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        RequestResult result =
            Request(login.handle, json({{"object", 7}, {"method", c.method}, {"params", nullptr}}).dump(),
                    c.capacity);
        // Only a lower bound is checked, so a slow machine can't fail the test; cases with 0ms
        // pass trivially.
        EXPECT_GE(std::chrono::steady_clock::now() - start, c.atLeast);
        EXPECT_EQ(result.error, c.expectedError);
        EXPECT_EQ(result.ok, c.expectedError == MORVANE_OK ? 1 : 0);
        if (c.expectedCode != 0) {
            // A device error is the one failure that still hands the reply text over, because the
            // caller needs the code inside it.
            EXPECT_EQ(json::parse(result.reply)["error"]["code"], c.expectedCode);
        } else if (c.expectedError != MORVANE_OK) {
            EXPECT_EQ(result.reply, "");
        }
        if (c.replyBytes != 0) {
            EXPECT_EQ(result.reply.size(), c.replyBytes);
            // Padding a reply to its size must still leave valid JSON.
            EXPECT_TRUE(json::accept(result.reply));
        }
        // At least one, not exactly one: libcurl may send a request again after a dropped
        // connection.
        EXPECT_GE(camera->CountRequests(c.method), 1u);
    }
    // The fault is not used up by the loop above: a second request to the same method still meets
    // it.
    EXPECT_EQ(json::parse(Request(login.handle, R"({"method":"ptz.getStatus"})").reply)["error"]["message"],
              "Busy");
    CLIENT_Logout(login.handle);
}

// libcurl sends a request again when its reused connection closes before the answer; the camera has carried
// the command out by then and must not do it twice.
TEST(CameraResend, ACommandIsCarriedOutOnceWhenItsConnectionClosesBeforeTheAnswer) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    // Atomic because the handler runs while the test thread is blocked in Request, and both
    // threads touch the counter.
    std::atomic<int> executions{0};
    camera->Router().Register("ptz.start", [&](const camera::RpcCall&) {
        return camera::RpcReply::Result(true, {{"execution", ++executions}});
    });
    std::string error;
    auto fault = camera::Fault::FromJson({{"dropAfterExecute", true}}, &error);
    ASSERT_TRUE(fault) << error;
    camera->SetFault("ptz.start", *fault);
    ASSERT_EQ(CLIENT_Init(), 1);
    LoginResult login = Login(camera->Port());  // leaves a kept-alive connection for the request to reuse
    ASSERT_GT(login.handle, 0);

    const std::string start = R"({"object":7,"method":"ptz.start","params":{"code":"StartTour","arg1":1}})";
    for (int command = 1; command <= 3; ++command) {
        SCOPED_TRACE(command);
        RequestResult result = Request(login.handle, start, 1024);
        ASSERT_EQ(result.ok, 1) << result.error;
        // A second execution would show here as 2 for the first command, since the handler returns
        // the counter's new value.
        EXPECT_EQ(json::parse(result.reply)["params"]["execution"], command) << "the first execution's reply";
        EXPECT_EQ(executions, command);
        // Proves that the resend took place; without it the check on executions would pass for
        // nothing. After the second command, for instance, there are 4 arrivals and 2 executions.
        EXPECT_EQ(camera->CountRequests("ptz.start"), 2u * command) << "every command arrived twice";
    }
    CLIENT_Logout(login.handle);
}

}  // namespace
}  // namespace kelomira::testing
