/*
 * Sends broken and valid request envelopes to the camera's RPC router and checks the replies. The
 * first test takes the whole path of a started camera, a client login and request texts, so it
 * also covers how the client library reports an error reply. The second calls Dispatch on a bare
 * router with parsed JSON, which needs no connection. Both register the echo handler before their
 * first request.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CameraTestSupport.h"
#include "rpc/RpcErrors.h"

namespace kelomira::testing {
namespace {

using nlohmann::json;

TEST(CameraRouter, MalformedRequestsAndUnknownMethodsGetErrorReplies) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    RegisterEcho(camera->Router());
    // An exception in a handler must cost no more than an error reply: the requests after the
    // table are still answered on the same login.
    camera->Router().Register("test.throws", [](const camera::RpcCall&) -> camera::RpcReply {
        throw std::runtime_error("broken handler");
    });
    ASSERT_EQ(CLIENT_Init(), 1);
    LoginResult login = Login(camera->Port());
    ASSERT_GT(login.handle, 0);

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
        EXPECT_EQ(result.ok, 0);
        // The client call reports the same device error for each case; the RPC code can only be
        // read from the reply, which is delivered despite the failure.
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
    // The bound is inclusive: 4294967295 is 2^32 - 1, while 4294967296 in the table above is
    // refused.
    EXPECT_EQ(json::parse(largest.reply)["params"]["object"], 4294967295u);
    RequestResult none = Request(login.handle, R"({"method": "test.echo"})");
    ASSERT_EQ(none.ok, 1);
    // The echo leaves the member out instead of putting 0 or null in its place.
    EXPECT_FALSE(json::parse(none.reply)["params"].contains("object"));
    CLIENT_Logout(login.handle);
}

// An id must be an integer from 1 to 2^53 - 1. A request without one is served and its reply has
// none, but an id that is present and malformed, null included, refuses the request. The id is
// judged apart from the rest, so a request refused for its method still gets its id back.
TEST(CameraRouter, EchoesAValidIdAndRefusesAMalformedOne) {
    camera::RpcRouter router;
    RegisterEcho(router);
    struct Case {
        const char* name;
        const char* request;
        json expectedId;  // null: the reply has no id
        int code;         // 0: the echo answers
    } cases[] = {
        {"the smallest id", R"({"id": 1, "method": "test.echo"})", 1, 0},
        {"the largest id", R"({"id": 9007199254740991, "method": "test.echo"})", 9007199254740991u, 0},
        {"no id", R"({"method": "test.echo"})", nullptr, 0},
        {"a malformed envelope keeps its id", R"({"id": 5, "method": 5})", 5, camera::RpcInvalidRequest},
        {"an unknown method keeps its id", R"({"id": 6, "method": "ptz.fly"})", 6, camera::RpcUnknownMethod},
        {"id 0", R"({"id": 0, "method": "test.echo"})", nullptr, camera::RpcInvalidRequest},
        {"a negative id", R"({"id": -1, "method": "test.echo"})", nullptr, camera::RpcInvalidRequest},
        {"an id beyond 2^53 - 1", R"({"id": 9007199254740992, "method": "test.echo"})", nullptr,
         camera::RpcInvalidRequest},
        {"a fractional id", R"({"id": 1.5, "method": "test.echo"})", nullptr, camera::RpcInvalidRequest},
        {"an id as a text", R"({"id": "7", "method": "test.echo"})", nullptr, camera::RpcInvalidRequest},
        {"a null id", R"({"id": null, "method": "test.echo"})", nullptr, camera::RpcInvalidRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json reply = router.Dispatch(json::parse(c.request)).body;
        // Absence is tested with contains, since operator[] on a const json must not be given a
        // missing key.
        if (c.expectedId.is_null()) {
            EXPECT_FALSE(reply.contains("id")) << reply;
        } else {
            EXPECT_EQ(reply["id"], c.expectedId);
        }
        if (c.code == 0) {
            EXPECT_EQ(reply["result"], true) << reply;
        } else {
            EXPECT_EQ(reply["error"]["code"], c.code) << reply;
        }
    }
}

}  // namespace
}  // namespace kelomira::testing
