#include <gtest/gtest.h>
#include <httplib.h>

#include "CameraTestSupport.h"
#include "LoginTestClient.h"

namespace kelomira::testing {
namespace {

using nlohmann::json;
using Proof = LoginProofFields;

TEST(CameraSessions, NonceWorksOnceAndOnlyForItsUser) {
    camera::CameraOptions options = TestCameraOptions();
    options.lockoutAttempts = 1;
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);
    httplib::Client http("127.0.0.1", camera->Port());

    const Proof first = ProveFor(http, kTestUser, kTestPassword);
    EXPECT_EQ(PostLogin(http, kTestUser, first), 200);
    EXPECT_EQ(PostLogin(http, kTestUser, first), 403) << "a replayed proof must not log in";

    // Made-up or foreign nonces are refused without counting as a guess (one guess would lock here).
    EXPECT_EQ(PostLogin(http, kTestUser, {std::string(64, '0'), first.proof}), 403);
    const Proof forOther = ProveFor(http, "someone", kTestPassword);
    EXPECT_EQ(PostLogin(http, kTestUser, forOther), 403);
    EXPECT_EQ(PostLogin(http, kTestUser, ProveFor(http, kTestUser, kTestPassword)), 200);

    // One wrong proof has the address refused at this setting, the right proof too.
    EXPECT_EQ(PostLogin(http, kTestUser, ProveFor(http, kTestUser, "wrong")), 403);
    EXPECT_EQ(PostLogin(http, kTestUser, ProveFor(http, kTestUser, kTestPassword)), 423);
}

TEST(CameraSessions, MadeUpNoncesLeaveNoTraceAndCannotWipeACount) {
    camera::CameraOptions options = TestCameraOptions();
    options.lockoutAttempts = 3;
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);
    const int port = camera->Port();

    auto first = ClientFrom("127.0.0.4", port);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(PostLogin(*first, kTestUser, ProveFor(*first, kTestUser, "wrong")), 403);
    }
    // More made-up names than any table holds, each with a nonce nobody handed out.
    auto flood = ClientFrom("127.0.0.3", port);
    for (int i = 0; i < 4500; ++i) {
        ASSERT_EQ(PostLogin(*flood, "name" + std::to_string(i), {std::string(64, 'a'), "00"}), 403) << i;
    }
    EXPECT_EQ(PostLogin(*flood, "someone", ProveFor(*flood, "someone", "wrong")), 403)
        << "made-up nonces are no failures of the address";
    // The counts are all still there. The address's: its third failure in a row has it refused.
    EXPECT_EQ(PostLogin(*first, kTestUser, ProveFor(*first, kTestUser, "wrong")), 403);
    EXPECT_EQ(PostLogin(*first, kTestUser, ProveFor(*first, kTestUser, kTestPassword)), 423);
    // The name's: its first failure took one of the three guesses for new addresses, so two more new
    // addresses spend the rest.
    for (const char* address : {"127.0.0.5", "127.0.0.6"}) {
        auto guesser = ClientFrom(address, port);
        EXPECT_EQ(PostLogin(*guesser, kTestUser, ProveFor(*guesser, kTestUser, "wrong")), 403) << address;
    }
    auto user = ClientFrom("127.0.0.7", port);
    EXPECT_EQ(PostLogin(*user, kTestUser, ProveFor(*user, kTestUser, kTestPassword)), 423);
}

TEST(CameraSessions, AnAddressThatKeepsGuessingIsRefusedAndOnlyIt) {
    camera::CameraOptions options = TestCameraOptions();
    options.lockoutAttempts = 3;
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);
    httplib::Client guesser("127.0.0.1", camera->Port());
    guesser.set_interface("127.0.0.2");
    httplib::Client user("127.0.0.1", camera->Port());

    // Three failures, each for another made-up name, and the address is refused, the right proof too.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "guess" + std::to_string(i);
        EXPECT_EQ(PostLogin(guesser, name, ProveFor(guesser, name, "wrong")), 403) << i;
    }
    EXPECT_EQ(PostLogin(guesser, "guess9", ProveFor(guesser, "guess9", "wrong")), 423);
    EXPECT_EQ(PostLogin(guesser, kTestUser, ProveFor(guesser, kTestUser, kTestPassword)), 423);
    // Nobody else is.
    EXPECT_EQ(PostLogin(user, kTestUser, ProveFor(user, kTestUser, kTestPassword)), 200);
}

// A flood of challenges from one address pushes out only that address's pending nonces: a client elsewhere
// that takes its time between challenge and proof still logs in.
TEST(CameraSessions, AFloodOfChallengesTakesOnlyItsOwnAddresssShare) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    auto slow = ClientFrom("127.0.0.1", camera->Port());
    const Proof proof = ProveFor(*slow, kTestUser, kTestPassword);
    auto flood = ClientFrom("127.0.0.7", camera->Port());
    for (int i = 0; i < 1500; ++i) {
        ASSERT_TRUE(flood->Post("/login/challenge", json({{"user", "x"}}).dump(), "application/json"));
    }
    EXPECT_EQ(PostLogin(*slow, kTestUser, proof), 200);

    // The flooding address keeps a share of its own: its latest nonce works.
    const Proof latest = ProveFor(*flood, kTestUser, kTestPassword);
    EXPECT_EQ(PostLogin(*flood, kTestUser, latest), 200);
}

TEST(CameraSessions, RequestsNeedALiveToken) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    httplib::Client http("127.0.0.1", camera->Port());
    const char* body = R"({"method":"test.echo","params":null})";

    EXPECT_EQ(http.Post("/rpc", body, "application/json")->status, 401);
    EXPECT_EQ(
        http.Post("/rpc", {{"Authorization", "Bearer " + std::string(32, 'a')}}, body, "application/json")
            ->status,
        401);
    EXPECT_EQ(http.Post("/logout", {{"Authorization", "Bearer nothing"}}, "{}", "application/json")->status,
              401);
    EXPECT_EQ(http.Post("/login", "not json", "application/json")->status, 400);
    EXPECT_EQ(http.Post("/login/challenge", R"({"user": 7})", "application/json")->status, 400);

    const Proof proof = ProveFor(http, kTestUser, kTestPassword);
    auto login = http.Post("/login",
                           json({{"user", kTestUser}, {"nonce", proof.nonce}, {"proof", proof.proof}}).dump(),
                           "application/json");
    ASSERT_EQ(login->status, 200);
    const std::string token = json::parse(login->body)["token"].get<std::string>();
    EXPECT_GE(token.size(), 32u);  // at least 128 bits
    const httplib::Headers bearer = {{"Authorization", "Bearer " + token}};
    EXPECT_EQ(http.Post("/rpc", bearer, body, "application/json")->status, 200);
    EXPECT_EQ(http.Post("/logout", bearer, "{}", "application/json")->status, 200);
    EXPECT_EQ(http.Post("/rpc", bearer, body, "application/json")->status, 401);
}

}  // namespace
}  // namespace kelomira::testing
