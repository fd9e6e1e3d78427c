/*
 * Sends raw request texts to a camera in the test's own process and checks that what cannot be
 * served is answered with a JSON error. Handlers are registered before the client logs in, and one
 * log-in carries all the requests, so the bad ones must also leave the session fit for the good
 * ones at the end.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CameraTestSupport.h"
#include "RpcErrors.h"

namespace kelomira::testing {
namespace {

using nlohmann::json;

TEST(CameraRouter, MalformedRequestsAndUnknownMethodsGetErrorReplies) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    RegisterEcho(camera->Router());
    camera->Router().Register("test.throws", [](const camera::RpcCall&) -> camera::RpcReply {
        throw std::runtime_error("broken handler");
    });
    ASSERT_EQ(CLIENT_Init(), 1);
    LoginResult login = Login(camera->Port());
    ASSERT_GT(login.handle, 0);

    // Most bad envelopes name test.echo, which is registered, so the refusal is due to the
    // envelope and not to the method. 4294967296 is 2^32, one more than an object id can hold.
    struct Case {
        const char* name;
        const char* request;
        int code;
    } cases[] = {
        {"not JSON", "ptz.getStatus please", camera::RpcInvalidRequest},
        {"an array", "[1, 2]", camera::RpcInvalidRequest},
        {"no method", R"({"params": null})", camera::RpcInvalidRequest},
        {"method not a string", R"({"method": 5})", camera::RpcInvalidRequest},
        {"negative object id", R"({"object": -1, "method": "test.echo"})", camera::RpcInvalidRequest},
        {"object id over 32 bits", R"({"object": 4294967296, "method": "test.echo"})",
         camera::RpcInvalidRequest},
        {"params an array", R"({"method": "test.echo", "params": [1]})", camera::RpcInvalidRequest},
        {"unknown method", R"({"object": 1, "method": "ptz.fly", "params": null})", camera::RpcUnknownMethod},
        {"handler throws", R"({"method": "test.throws"})", camera::RpcInternalError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestResult result = Request(login.handle, c.request);
        // The client sees the same failure in each case; only the code inside the reply tells them
        // apart.
        EXPECT_EQ(result.ok, 0);
        EXPECT_EQ(result.error, MORVANE_ERR_DEVICE_ERROR);
        const json reply = json::parse(result.reply, nullptr, false);
        EXPECT_EQ(reply["result"], false);
        EXPECT_EQ(reply["error"]["code"], c.code);
        EXPECT_TRUE(reply["error"]["message"].is_string());
    }

    // The largest object id still reaches the handler, as does a missing one.
    RequestResult largest =
        Request(login.handle, R"({"object": 4294967295, "method": "test.echo", "params": {}})");
    ASSERT_EQ(largest.ok, 1);
    // Passed through a signed 32-bit number, this id would come back as -1.
    EXPECT_EQ(json::parse(largest.reply)["params"]["object"], 4294967295u);
    RequestResult none = Request(login.handle, R"({"method": "test.echo"})");
    ASSERT_EQ(none.ok, 1);
    // A missing id has to stay missing, not turn into 0.
    EXPECT_FALSE(json::parse(none.reply)["params"].contains("object"));
    CLIENT_Logout(login.handle);
}

}  // namespace
}  // namespace kelomira::testing
