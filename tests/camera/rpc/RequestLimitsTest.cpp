#include <gtest/gtest.h>
#include <httplib.h>

#include "CameraTestSupport.h"
#include "rpc/RequestJson.h"
#include "rpc/RpcErrors.h"

namespace kelomira::testing {
namespace {

using nlohmann::json;

std::string Nested(int depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(CameraRequestDepth, OnlyBracketsOutsideStringsCount) {
    struct Case {
        const char* name;
        std::string text;
        bool deeper;  // than 3
    } cases[] = {
        {"three levels", "[{\"a\": [1]}]", false},
        {"four levels", "[{\"a\": [[1]]}]", true},
        {"siblings do not add up", "[[[1]], [[2]], {\"b\": [3]}]", false},
        {"brackets in a string", R"([["[[[[{{{{"]])", false},
        {"an escaped quote keeps the string open", R"([["\"[[[[", "\\"]])", false},
        {"an escaped backslash ends before the quote", R"(["\\", [[[1]]]])", true},
        {"stray closers do not buy depth", "]]]][[[[1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(camera::NestsDeeperThan(c.text, 3), c.deeper);
    }
    EXPECT_FALSE(camera::ParseRequestJson(Nested(camera::kMaxJsonDepth)).is_discarded());
    EXPECT_TRUE(camera::ParseRequestJson(Nested(camera::kMaxJsonDepth + 1)).is_discarded());
}

// The JSON reader stops at a NUL byte as at the end of its input; the text before it must not pass for the
// body.
TEST(CameraRequestJson, ABodyWithANulByteIsNoJson) {
    using namespace std::string_literals;
    EXPECT_FALSE(camera::ParseRequestJson(R"({"method": "ptz.getStatus"})").is_discarded());
    for (const std::string& body : {R"({"method": "ptz.getStatus"})"s + '\0', "2\0[[[["s, "{\"a\":\0 1}"s}) {
        SCOPED_TRACE(body);
        EXPECT_TRUE(camera::ParseRequestJson(body).is_discarded());
    }
}

// 100,000 levels in 200 KB: a tree that deep would overflow the stack of whoever copies or dumps it.
TEST(CameraRequestDepth, DeepBodiesAreRefusedWithoutBeingWalked) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    RegisterEcho(camera->Router());
    const std::string deepParams = R"({"method": "test.echo", "params": {"x": )" + Nested(100000) + "}}";
    httplib::Client http("127.0.0.1", camera->Port());

    auto unauthorized = http.Post("/rpc", deepParams, "application/json");
    ASSERT_TRUE(unauthorized);
    EXPECT_EQ(unauthorized->status, 401);
    for (const char* path : {"/login/challenge", "/login"}) {
        SCOPED_TRACE(path);
        auto login = http.Post(path, R"({"user": "admin", "x": )" + Nested(100000) + "}", "application/json");
        ASSERT_TRUE(login);
        EXPECT_EQ(login->status, 400);
    }

    ASSERT_EQ(CLIENT_Init(), 1);
    LoginResult session = Login(camera->Port());
    ASSERT_GT(session.handle, 0);
    // The camera cannot read the request id of a body it refuses to walk, so its refusal answers no id.
    RequestResult deep = Request(session.handle, deepParams);
    EXPECT_EQ(deep.error, MORVANE_ERR_PROTOCOL);
    // The deepest request allowed, counting the envelope and params objects, still reaches its method.
    const std::string deepest =
        R"({"method": "test.echo", "params": {"x": )" + Nested(camera::kMaxJsonDepth - 2) + "}}";
    RequestResult allowed = Request(session.handle, deepest);
    EXPECT_EQ(allowed.ok, 1) << allowed.reply.substr(0, 200);
    CLIENT_Logout(session.handle);

    const auto log = camera->RequestLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().method, "rpc.unauthorized");
    EXPECT_TRUE(log.front().params.is_null());
}

}  // namespace
}  // namespace kelomira::testing
