/*
 * Runs the client library's C interface against a simulated camera and checks what a caller gets
 * back: return value, last error, reply text and, for time-outs, the time taken. The fixture
 * starts the camera, registers its echo methods and logs in once; most tests then send through
 * that one handle and some read the camera's log or request counts. Faults injected for a method
 * change how the camera answers it, which is how delays, oversized replies and repeated replies
 * come about. The last test needs neither camera nor login.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "CameraTestSupport.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Echo is registered under two names so that a fault on test.slow leaves test.echo answering at
// once on the same handle.
class ClientRequest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CLIENT_Init(), 1);
        camera_ = StartCamera();
        ASSERT_TRUE(camera_);
        RegisterEcho(camera_->Router());
        RegisterEcho(camera_->Router(), "test.slow");
        LoginResult login = Login(camera_->Port());
        ASSERT_GT(login.handle, 0);
        handle_ = login.handle;
    }
    // Runs also after a test that logged out itself or a SetUp that failed, so the result is not
    // checked. The camera is a member and outlives this call.
    void TearDown() override { CLIENT_Logout(handle_); }

    // An ASSERT here leaves this helper alone: a fault that does not parse fails the test, but the
    // caller runs on without it.
    void Inject(const std::string& method, const json& fault) {
        std::string error;
        auto parsed = camera::Fault::FromJson(fault, &error);
        ASSERT_TRUE(parsed) << error;
        camera_->SetFault(method, *parsed);
    }

    // Waits, bounded, until the camera has received count requests for method.
    bool WaitForRequests(const std::string& method, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (camera_->CountRequests(method) < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        return camera_->CountRequests(method) >= count;
    }

    std::unique_ptr<camera::CameraServer> camera_;
    int handle_ = 0;
};

TEST_F(ClientRequest, RequestReachesTheCameraAndReplyReturnedWhole) {
    const std::string request =
        R"({"object": 17, "method": "test.echo", "params": {"text": "a\"b", "list": [1, 2.5]}})";
    RequestResult result = Request(handle_, request);
    ASSERT_EQ(result.ok, 1) << result.reply;
    EXPECT_EQ(result.error, MORVANE_OK);
    EXPECT_EQ(WithoutId(result.reply),
              json({{"result", true},
                    {"params", {{"echo", {{"text", "a\"b"}, {"list", {1, 2.5}}}}, {"object", 17}}}}));
    const auto log = camera_->RequestLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().method, "test.echo");
    EXPECT_EQ(log.back().params, json({{"text", "a\"b"}, {"list", {1, 2.5}}}));
}

TEST_F(ClientRequest, ReplyMustFitBelowCapacity) {
    // A reply of 1023 bytes fits into 1024 and one of 1024 does not, which leaves a byte for the
    // terminating NUL. By the same rule a capacity of 1 has no room for any reply text.
    constexpr int kCapacity = 1024;
    struct Case {
        const char* name;
        std::size_t replyBytes;
        int capacity;
        int expectedError;
    } cases[] = {
        {"one byte below capacity", kCapacity - 1, kCapacity, MORVANE_OK},
        {"exactly capacity", kCapacity, kCapacity, MORVANE_ERR_REPLY_TOO_LARGE},
        {"one byte over", kCapacity + 1, kCapacity, MORVANE_ERR_REPLY_TOO_LARGE},
        {"megabytes into a small buffer", 8 * 1024 * 1024, 5120, MORVANE_ERR_REPLY_TOO_LARGE},
        {"any reply into one byte", 40, 1, MORVANE_ERR_REPLY_TOO_LARGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inject("test.sized", {{"oversizedBytes", c.replyBytes}});
        RequestResult result = Request(handle_, R"({"method":"test.sized","params":null})", c.capacity);
        EXPECT_EQ(result.error, c.expectedError);
        if (c.expectedError == MORVANE_OK) {
            EXPECT_EQ(result.ok, 1);
            EXPECT_EQ(result.reply.size(), c.replyBytes);
            EXPECT_TRUE(json::accept(result.reply));
        } else {
            EXPECT_EQ(result.ok, 0);
            EXPECT_EQ(result.reply, "");
        }
    }
    // The handle keeps working after an aborted reply.
    EXPECT_EQ(Request(handle_, R"({"method":"test.echo","params":null})").ok, 1);
}

TEST_F(ClientRequest, AStrayReplyNeverAnswersTheNextRequest) {
    // The camera answers the first request twice; the copy arrives once the second request is on its way.
    Inject("test.echo", {{"extraReply", true}});
    RequestResult first = Request(handle_, R"({"method":"test.echo","params":{"n":1}})");
    ASSERT_EQ(first.ok, 1) << first.reply;
    camera_->ClearFault("test.echo");
    // The delay holds back the second request's own reply, so that the stray copy is what arrives
    // first.
    Inject("test.slow", {{"delayMs", 300}});

    RequestResult second = Request(handle_, R"({"method":"test.slow","params":{"n":2}})");
    EXPECT_EQ(second.ok, 0);
    // The copy answers the first request, so it is refused instead of being returned as the answer
    // to this one.
    EXPECT_EQ(second.error, MORVANE_ERR_PROTOCOL);
    EXPECT_EQ(second.reply, "");
    // The second request's own reply follows later on that connection: had it been kept, the next request
    // would read that.
    RequestResult third = Request(handle_, R"({"method":"test.echo","params":{"n":3}})");
    ASSERT_EQ(third.ok, 1) << third.reply;
    EXPECT_EQ(json::parse(third.reply)["params"]["echo"], json({{"n", 3}}));
}

TEST_F(ClientRequest, ErrorReplyIsAFailureButStillHandedOver) {
    RequestResult result = Request(handle_, R"({"object":3,"method":"ptz.noSuchMethod","params":null})");
    EXPECT_EQ(result.ok, 0);
    // Unlike a protocol error, this failure comes with the camera's reply, so the caller can read
    // the code in it.
    EXPECT_EQ(result.error, MORVANE_ERR_DEVICE_ERROR);
    const json reply = json::parse(result.reply);
    EXPECT_EQ(reply["result"], false);
    EXPECT_EQ(reply["error"]["code"], 268959743);

    // Too large to hand over: the size wins, nothing is written.
    result = Request(handle_, R"({"method":"ptz.noSuchMethod","params":null})", 16);
    EXPECT_EQ(result.error, MORVANE_ERR_REPLY_TOO_LARGE);
    EXPECT_EQ(result.reply, "");
}

TEST_F(ClientRequest, UnknownAndLoggedOutHandlesAreRefused) {
    LoginResult other = Login(camera_->Port());
    ASSERT_GT(other.handle, 0);
    ASSERT_EQ(CLIENT_Logout(other.handle), 1);
    EXPECT_EQ(CLIENT_GetLastError(), MORVANE_OK);
    EXPECT_EQ(camera_->SessionCount(), 1u) << "logout must end the session on the camera";

    // Zero, a negative number, a handle already logged out and one far above it must be refused
    // alike, by requests and by logout.
    for (int handle : {0, -1, other.handle, other.handle + 1000}) {
        SCOPED_TRACE(handle);
        RequestResult result = Request(handle, R"({"method":"test.echo","params":null})");
        EXPECT_EQ(result.ok, 0);
        EXPECT_EQ(result.error, MORVANE_ERR_INVALID_HANDLE);
        EXPECT_EQ(result.reply, "");
        EXPECT_EQ(CLIENT_Logout(handle), 0);
        EXPECT_EQ(CLIENT_GetLastError(), MORVANE_ERR_INVALID_HANDLE);
    }
    EXPECT_EQ(Request(handle_, R"({"method":"test.echo","params":null})").ok, 1);
}

TEST_F(ClientRequest, SessionForgottenByTheCameraHasExpired) {
    // The library still knows the handle and the session is gone only on the camera, hence a
    // different error from that of an unknown handle.
    camera_->EndAllSessions();
    RequestResult result = Request(handle_, R"({"method":"test.echo","params":null})");
    EXPECT_EQ(result.ok, 0);
    EXPECT_EQ(result.error, MORVANE_ERR_SESSION_EXPIRED);
    EXPECT_EQ(result.reply, "");
}

TEST_F(ClientRequest, NullBuffersAndBadCapacitiesAreInvalidArguments) {
    // Marks the buffer, so that the checks can tell a written NUL from an untouched byte.
    char reply[8] = "#######";
    EXPECT_EQ(CLIENT_SyncRequest(handle_, nullptr, reply, sizeof reply), 0);
    EXPECT_EQ(CLIENT_GetLastError(), MORVANE_ERR_INVALID_ARGUMENT);
    // With a usable buffer even this refused call leaves an empty string in it.
    EXPECT_EQ(reply[0], '\0');
    for (int capacity : {0, -5}) {
        reply[0] = '#';
        EXPECT_EQ(CLIENT_SyncRequest(handle_, "{}", reply, capacity), 0);
        EXPECT_EQ(CLIENT_GetLastError(), MORVANE_ERR_INVALID_ARGUMENT);
        // With no room for even one byte the buffer must not be touched.
        EXPECT_EQ(reply[0], '#');
    }
    EXPECT_EQ(CLIENT_SyncRequest(handle_, "{}", nullptr, 100), 0);
    EXPECT_EQ(CLIENT_GetLastError(), MORVANE_ERR_INVALID_ARGUMENT);
}

TEST_F(ClientRequest, SlowReplyTimesOutAndTheHandleRecovers) {
    Inject("test.slow", {{"delayMs", 3000}});
    ScopedTimeouts timeouts(1000, 300);
    const auto start = std::chrono::steady_clock::now();
    RequestResult result = Request(handle_, R"({"method":"test.slow","params":null})");
    EXPECT_EQ(result.error, MORVANE_ERR_TIMEOUT);
    EXPECT_EQ(result.reply, "");
    // Below the camera's delay of 3000 ms, so the call gave up and did not wait for the reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    EXPECT_EQ(Request(handle_, R"({"method":"test.echo","params":null})").ok, 1);
}

TEST_F(ClientRequest, ARequestsOwnTimeOutHoldsForThatRequestOnly) {
    Inject("test.slow", {{"delayMs", 3000}});
    char reply[256];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CLIENT_SyncRequestTimeout(handle_, R"({"method":"test.slow","params":null})", reply,
                                        sizeof reply, 300),
              0);
    EXPECT_EQ(CLIENT_GetLastError(), MORVANE_ERR_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "the default would be 15 s";

    // 500 ms is longer than the 300 ms used above, so a time-out left over from that call would
    // make both of these fail.
    Inject("test.slow", {{"delayMs", 500}});
    EXPECT_EQ(
        CLIENT_SyncRequestTimeout(handle_, R"({"method":"test.slow","params":null})", reply, sizeof reply, 0),
        1)
        << "0 keeps the library's time-outs";
    EXPECT_EQ(Request(handle_, R"({"method":"test.slow","params":null})").ok, 1)
        << "the short time-out did not stay with the handle";
}

TEST_F(ClientRequest, TwoThreadsOnOneHandleGetTheirOwnReplies) {
    constexpr int kPerThread = 200;
    std::atomic<int> mismatches{0};
    std::atomic<int> failures{0};
    auto run = [&](int thread) {
        for (int i = 0; i < kPerThread; ++i) {
            // Thread and i together make each of the 400 requests distinct, so a reply handed to
            // the wrong caller shows in its echo.
            const json request = {{"method", "test.echo"}, {"params", {{"thread", thread}, {"i", i}}}};
            RequestResult result = Request(handle_, request.dump());
            if (result.ok != 1 || result.error != MORVANE_OK) {
                ++failures;
                // The reply may be empty after a failure, and parsing that would throw and end the
                // process from within the thread.
                continue;
            }
            if (json::parse(result.reply)["params"]["echo"] != request["params"]) {
                ++mismatches;
            }
        }
    };
    std::thread first(run, 1), second(run, 2);
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mismatches, 0);
    // 2 * 200 = 400: no request was lost or sent a second time.
    EXPECT_EQ(camera_->CountRequests("test.echo"), 2u * kPerThread);
}

TEST_F(ClientRequest, SlowRequestOnOneThreadDoesNotHoldUpAnother) {
    Inject("test.slow", {{"delayMs", 1500}});
    std::atomic<bool> slowDone{false};
    std::thread slow([&] {
        EXPECT_EQ(Request(handle_, R"({"method":"test.slow","params":null})").ok, 1);
        slowDone = true;
    });
    // Without this wait the fast requests could be over before the slow one is under way, and the
    // test would show nothing.
    ASSERT_TRUE(WaitForRequests("test.slow", 1));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Request(handle_, R"({"method":"test.echo","params":null})").ok, 1);
    }
    // Read before the join. The 20 requests have the 1500 ms of the delay to finish in.
    EXPECT_FALSE(slowDone) << "the fast requests waited for the slow one";
    slow.join();
}

TEST_F(ClientRequest, LogoutWhileAnotherThreadIsRequesting) {
    std::atomic<int> finalError{-1};
    std::thread requester([&] {
        for (;;) {
            RequestResult result = Request(handle_, R"({"method":"test.echo","params":null})");
            if (result.ok != 1) {
                finalError = result.error;
                return;
            }
        }
    });
    ASSERT_TRUE(WaitForRequests("test.echo", 20));
    EXPECT_EQ(CLIENT_Logout(handle_), 1);
    requester.join();
    // Which error ends the loop depends on timing: the handle may be gone when a request starts,
    // or the session may end on the camera while one is on its way.
    EXPECT_TRUE(finalError == MORVANE_ERR_INVALID_HANDLE || finalError == MORVANE_ERR_SESSION_EXPIRED)
        << finalError;
}

TEST_F(ClientRequest, LastErrorBelongsToTheCallingThread) {
    // Sets this thread's last error to MORVANE_OK, which the failing call on the other thread must
    // not change.
    ASSERT_EQ(Request(handle_, R"({"method":"test.echo","params":null})").ok, 1);
    int otherThreadError = -1;
    std::thread other([&] {
        char reply[16];
        CLIENT_SyncRequest(-7, "{}", reply, sizeof reply);
        otherThreadError = CLIENT_GetLastError();
    });
    other.join();
    EXPECT_EQ(otherThreadError, MORVANE_ERR_INVALID_HANDLE);
    EXPECT_EQ(CLIENT_GetLastError(), MORVANE_OK);
}

TEST(ClientErrorText, EveryCodeHasItsOwnSentence) {
    std::set<std::string> texts;
    // Relies on the codes running without a gap up to MORVANE_ERR_NOT_INITIALIZED; a code added
    // behind it needs a new bound here and below.
    for (int code = MORVANE_OK; code <= MORVANE_ERR_NOT_INITIALIZED; ++code) {
        const char* text = CLIENT_ErrorText(code);
        ASSERT_NE(text, nullptr);
        EXPECT_STRNE(text, "");
        texts.insert(text);
    }
    // Holds only while MORVANE_OK is 0 and no two codes share a text.
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(MORVANE_ERR_NOT_INITIALIZED + 1));
    EXPECT_NE(CLIENT_ErrorText(-1), nullptr);
    EXPECT_NE(CLIENT_ErrorText(9999), nullptr);
}

}  // namespace
}  // namespace kelomira::testing
