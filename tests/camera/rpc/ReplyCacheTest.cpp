/*
 * Checks the cache that lets a repeated request be answered from its first execution. Begin hands
 * out a claim that either carries a stored reply to replay or leaves the execution to its holder,
 * who must call Complete before the claim ends. The tests cover which requests count as the same,
 * what an abandoned claim leaves behind, how old replies make way for new ones, and how a resend
 * waits for an execution still under way.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "rpc/ReplyCache.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using camera::ReplyCache;

// Executes the request when the cache says so; the reply names the execution.
std::string Answer(ReplyCache& cache, const std::string& session, std::uint64_t id, const std::string& text,
                   int& executions) {
    ReplyCache::Claim claim = cache.Begin(session, id, text);
    if (const std::string* replay = claim.Replay()) {
        return *replay;
    }
    std::string reply = "execution " + std::to_string(++executions);
    // Without this call the claim would end as abandoned, and the next identical request would
    // execute again instead of being replayed.
    claim.Complete(reply);
    return reply;
}

TEST(ReplyCache, OnlyTheSameRequestOfTheSameSessionIsAnsweredFromItsFirstExecution) {
    struct Case {
        const char* name;
        std::string session;
        std::uint64_t id;
        std::string text;
        bool replayed;
    } cases[] = {
        {"the same request again", "s1", 7, "{\"id\":7}", true},
        {"the same id in another session", "s2", 7, "{\"id\":7}", false},
        {"another id", "s1", 8, "{\"id\":8}", false},
        {"the same id with another text", "s1", 7, "{\"id\":7,\"x\":1}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cache and counter for each case, so the first answer is "execution 1" every
        // time.
        ReplyCache cache;
        int executions = 0;
        EXPECT_EQ(Answer(cache, "s1", 7, "{\"id\":7}", executions), "execution 1");
        EXPECT_EQ(Answer(cache, c.session, c.id, c.text, executions),
                  c.replayed ? "execution 1" : "execution 2");
    }
}

TEST(ReplyCache, AFirstTryThatWasNotCarriedOutLeavesTheResendToBe) {
    ReplyCache cache;
    { ReplyCache::Claim abandoned = cache.Begin("s", 1, "{}"); }
    int executions = 0;
    EXPECT_EQ(Answer(cache, "s", 1, "{}", executions), "execution 1");
    EXPECT_EQ(Answer(cache, "s", 1, "{}", executions), "execution 1");
}

TEST(ReplyCache, KeepsTheLatestRepliesWithinItsLimits) {
    // At most 3 replies and 100 bytes.
    ReplyCache cache(ReplyCache::Limits{3, 100});
    int executions = 0;
    for (std::uint64_t id = 1; id <= 4; ++id) {
        Answer(cache, "s", id, "{}", executions);
    }
    EXPECT_EQ(cache.Size(), 3u);
    // Executing id 1 again stores it anew and pushes out id 2, which leaves 3, 4 and 1.
    EXPECT_EQ(Answer(cache, "s", 1, "{}", executions), "execution 5") << "the oldest went";
    EXPECT_EQ(Answer(cache, "s", 4, "{}", executions), "execution 4");

    // A reply larger than the whole budget is handed over but not kept; the others stay.
    {
        ReplyCache::Claim claim = cache.Begin("s", 9, "{}");
        // One byte over the whole budget of 100.
        claim.Complete(std::string(101, 'x'));
    }
    EXPECT_EQ(Answer(cache, "s", 9, "{}", executions), "execution 6");
    // Replies that fill the budget push the oldest out.
    {
        ReplyCache::Claim claim = cache.Begin("s", 10, "{}");
        // Each kept "execution N" reply is 11 bytes, and 95 + 11 = 106 is already over 100, so all
        // three older replies have to go.
        claim.Complete(std::string(95, 'y'));
    }
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(Answer(cache, "s", 10, "{}", executions), std::string(95, 'y'));
}

TEST(ReplyCache, AResendWaitsForTheFirstExecutionStillUnderWay) {
    ReplyCache cache;
    // Held in an optional so that the test can end the claim at a chosen moment.
    std::optional<ReplyCache::Claim> first = cache.Begin("s", 3, "{}");
    ASSERT_EQ(first->Replay(), nullptr);
    int executions = 0;
    auto resend = std::async(std::launch::async, [&] { return Answer(cache, "s", 3, "{}", executions); });
    // A timeout here means the resend is still blocked and has neither executed nor answered.
    EXPECT_EQ(resend.wait_for(100ms), std::future_status::timeout);
    first->Complete("the first execution's reply");
    EXPECT_EQ(resend.get(), "the first execution's reply");
    // The plain int is read only after get(), when the other thread has finished with it.
    EXPECT_EQ(executions, 0);

    // A first try that ends without being carried out hands the execution to the waiting resend.
    first = cache.Begin("s", 4, "{}");
    auto takesOver = std::async(std::launch::async, [&] { return Answer(cache, "s", 4, "{}", executions); });
    EXPECT_EQ(takesOver.wait_for(100ms), std::future_status::timeout);
    // Destroys the claim without Complete, which wakes the waiting resend as the new executor. The
    // counter was still 0, so its reply is "execution 1".
    first.reset();
    EXPECT_EQ(takesOver.get(), "execution 1");
}

}  // namespace
}  // namespace kelomira::testing
