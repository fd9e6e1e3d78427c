/*
 * Pins down to the nanosecond or millisecond how log-in guesses are limited per name and per
 * source address, and how LoginService combines the two. The first three groups of tests pass time
 * points in by hand, so no test sleeps and a limit can be probed just before and exactly at the
 * moment it ends. Calls build on the state left by earlier ones, so their order within a test
 * matters. The LoginService tests run on the real clock instead and use a lock time of an hour,
 * far longer than they run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "account/LoginService.h"
#include "account/NameGuessBudget.h"
#include "account/SourcePenalties.h"
#include "account/TrustedAddresses.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using camera::LoginService;
using camera::NameGuessBudget;
using camera::SourcePenalties;
using camera::TrustedAddresses;
using State = NameGuessBudget::State;
using Tier = NameGuessBudget::Tier;

// Keys for different n differ in their first byte, which is enough to make them separate names.
NameGuessBudget::Key KeyOf(unsigned char n) {
    NameGuessBudget::Key key{};
    key[0] = n;
    return key;
}

const NameGuessBudget::Key kAccount = KeyOf(0);

// Spends every whole guess tier has at now; how many.
int SpendAll(NameGuessBudget& names, const NameGuessBudget::Key& name, Tier tier,
             NameGuessBudget::Clock::time_point now) {
    int spent = 0;
    // The cap of 1000 ends the loop where spending never empties the tier; a test expecting a
    // small count then fails instead of hanging.
    while (names.Check(name, tier, now) == State::Open && spent < 1000) {
        names.Spend(name, tier, now);
        ++spent;
    }
    return spent;
}

TEST(NameGuessBudget, ABurstOfAttemptsThenAsManyEachLockTimeInEachTier) {
    const auto start = NameGuessBudget::Clock::now();
    // Three guesses per lock time of 3 s means one guess back each second; the expectations below
    // follow from that rate.
    NameGuessBudget names(3, 3s, 4, kAccount);
    // The account and an ordinary name must behave alike, although the account is handed to the
    // constructor separately.
    for (const NameGuessBudget::Key& name : {kAccount, KeyOf(1)}) {
        SCOPED_TRACE(name[0]);
        EXPECT_EQ(SpendAll(names, name, Tier::Guessing, start), 3);
        EXPECT_EQ(names.Check(name, Tier::Guessing, start + 1s - 1ns), State::Empty);
        EXPECT_EQ(names.Check(name, Tier::New, start), State::Open) << "the other tier is not touched";
        EXPECT_EQ(SpendAll(names, name, Tier::Guessing, start + 1s), 1)
            << "one guess back a third of the time";

        // Taken as fast as they come back, over 30 lock times: one guess a second and no more.
        int spent = 0;
        // Steps of 10 ms land exactly on each whole second, so a guess is taken the moment it is
        // back. The bucket is empty at 1 s, and the 30 s up to 31 s bring back 30.
        for (auto now = start + 1s; now <= start + 31s; now += 10ms) {
            spent += SpendAll(names, name, Tier::Guessing, now);
        }
        EXPECT_EQ(spent, 30);
        // After 31 s without use this tier still gives 3: refilling stops at the burst size and
        // does not pile up.
        EXPECT_EQ(SpendAll(names, name, Tier::New, start + 31s), 3) << "the other tier held its burst";
    }
}

TEST(NameGuessBudget, AGuessSpentBelowEmptyIsPaidBackBeforeTheNext) {
    const auto start = NameGuessBudget::Clock::now();
    NameGuessBudget names(2, 2s, 4, kAccount);
    EXPECT_EQ(SpendAll(names, kAccount, Tier::Guessing, start), 2);
    // Spend does not ask Check first, so it takes the balance from 0 to -1. At one guess back a
    // second, the balance is 0 at 1 s and 1 at 2 s; without the debt a guess would be open at 1 s
    // already.
    names.Spend(kAccount, Tier::Guessing, start);  // as a trusted address's failure does
    EXPECT_EQ(names.Check(kAccount, Tier::Guessing, start + 2s - 1ns), State::Empty);
    EXPECT_EQ(SpendAll(names, kAccount, Tier::Guessing, start + 2s), 1);
}

TEST(NameGuessBudget, AFullTableRefusesNewNamesAndForgetsNoneThatCount) {
    const auto start = NameGuessBudget::Clock::now();
    NameGuessBudget names(3, 9s, 2, kAccount);  // a guess comes back every 3 s
    const NameGuessBudget::Key a = KeyOf(1), b = KeyOf(2), c = KeyOf(3);
    // One entry each for a and b fills the table of 2, whichever tier the guess came from.
    names.Spend(a, Tier::New, start);
    names.Spend(b, Tier::Guessing, start);
    EXPECT_EQ(names.Check(c, Tier::New, start), State::Full);
    names.Spend(c, Tier::New, start);  // refused by Check: must not displace anyone
    EXPECT_EQ(names.Size(), 2u);

    // The account has a slot of its own, and a full table neither refills it nor makes room for it.
    EXPECT_EQ(SpendAll(names, kAccount, Tier::New, start), 3);
    // Empty, not Full: the account does not compete for the table's places. Its three guesses went
    // at the start, so the first is back at 3 s.
    EXPECT_EQ(names.Check(kAccount, Tier::New, start + 1s), State::Empty);
    EXPECT_EQ(names.Check(c, Tier::New, start + 1s), State::Full);

    // a's guess was kept through the flood: two more and it is out.
    EXPECT_EQ(SpendAll(names, a, Tier::New, start + 1s), 2);
    // a had 2 guesses left at the start and 2 1/3 at 1 s. Taking two leaves 1/3, which has grown
    // to 2/3 by 2 s, still short of a whole guess.
    EXPECT_EQ(names.Check(a, Tier::New, start + 2s), State::Empty);

    // Room comes back only as entries fill up again: b at 3 s, then c at 6 s, a at 9 s.
    EXPECT_EQ(names.Check(c, Tier::New, start + 3s - 1ns), State::Full);
    // b spent a single guess, so at 3 s it is back to its full 3. An entry that is full again says
    // no more than no entry would, so it can give way without loss.
    EXPECT_EQ(names.Check(c, Tier::New, start + 3s), State::Open);
    names.Spend(c, Tier::New, start + 3s);
    // The table now holds a and c. c spent its guess at 3 s and is full at 6 s; a spent three in
    // all and needs until 9 s.
    EXPECT_EQ(names.Check(KeyOf(4), Tier::Guessing, start + 6s - 1ns), State::Full);
    EXPECT_EQ(names.Check(KeyOf(4), Tier::Guessing, start + 6s), State::Open);
    // Asking about KeyOf(4) added no entry; Spend does that. The account is also still refilling
    // at 6 s and is not part of this size.
    EXPECT_EQ(names.Size(), 1u) << "c went, a stays";
}

TEST(NameGuessBudget, ALockTimeOfZeroIsNoLimit) {
    const auto now = NameGuessBudget::Clock::now();
    // One attempt and a table of one: with any limit in force, the second guess or the second name
    // would already be refused.
    NameGuessBudget names(1, 0s, 1, kAccount);
    for (unsigned char n = 0; n < 10; ++n) {
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(names.Check(KeyOf(n), Tier::Guessing, now), State::Open);
            names.Spend(KeyOf(n), Tier::Guessing, now);
        }
    }
    // Without a limit nothing is recorded, so ten names leave the table of one empty.
    EXPECT_EQ(names.Size(), 0u);
}

// Penalty n lasts 2^(n-1) times the base, up to 2^kMaxDoublings.
TEST(SourcePenalties, PenaltiesDoubleUpToTheirLimitAndEndWithASuccess) {
    auto now = SourcePenalties::Clock::now();
    SourcePenalties sources(2, 1s, 8);
    // Two rounds past kMaxDoublings: round kMaxDoublings + 1 is the first at the greatest length,
    // and the next shows that the length stays there.
    for (int n = 1; n <= SourcePenalties::kMaxDoublings + 2; ++n) {
        SCOPED_TRACE(n);
        // With the base of 1 s, rounds 1, 2 and 3 last 1, 2 and 4 s.
        const auto length = 1s * (1 << std::min(n - 1, SourcePenalties::kMaxDoublings));
        sources.Fail("192.0.2.1", now);
        // Each penalty needs two new failures, so the count towards the next one restarts while
        // the length already reached is remembered.
        EXPECT_FALSE(sources.IsPenalized("192.0.2.1", now)) << "one failure short";
        sources.Fail("192.0.2.1", now);
        EXPECT_TRUE(sources.IsPenalized("192.0.2.1", now + length - 1ms));
        EXPECT_FALSE(sources.IsPenalized("192.0.2.1", now + length));
        EXPECT_FALSE(sources.IsPenalized("192.0.2.2", now)) << "other addresses are not touched";
        // Moves to the exact end of the penalty, so the next round starts with the address free
        // again.
        now += length;
    }
    sources.Succeed("192.0.2.1");
    EXPECT_FALSE(sources.HasFailures("192.0.2.1", now));
    sources.Fail("192.0.2.1", now);
    EXPECT_TRUE(sources.HasFailures("192.0.2.1", now));
    sources.Fail("192.0.2.1", now);
    EXPECT_FALSE(sources.IsPenalized("192.0.2.1", now + 1s)) << "a success starts again from the base";

    // Quiet for long enough after a penalty, an address starts again from the base too.
    sources.Fail("192.0.2.1", now);
    // Both failures fall inside the penalty just begun, and they count all the same: together they
    // make the second penalty.
    sources.Fail("192.0.2.1", now);  // a second penalty: 2 s
    // The memory runs from the end of the penalty, not from the last failure, hence 2 s plus
    // kMemory.
    EXPECT_TRUE(sources.HasFailures("192.0.2.1", now + 2s + SourcePenalties::kMemory - 1ms));
    now += 2s + SourcePenalties::kMemory;
    EXPECT_FALSE(sources.HasFailures("192.0.2.1", now));
    sources.Fail("192.0.2.1", now);
    sources.Fail("192.0.2.1", now);
    // Had the two earlier penalties still counted, this one would last 4 s.
    EXPECT_FALSE(sources.IsPenalized("192.0.2.1", now + 1s));
}

TEST(SourcePenalties, AFullTableLeavesNewAddressesUncountedAndKeepsTheOthers) {
    const auto now = SourcePenalties::Clock::now();
    // One failure is enough for a penalty and the table holds one address, so the second address
    // would be refused at once if it were counted.
    SourcePenalties sources(1, 10s, 1);
    sources.Fail("192.0.2.1", now);
    for (int i = 0; i < 5; ++i) {
        sources.Fail("192.0.2.2", now);
    }
    EXPECT_FALSE(sources.IsPenalized("192.0.2.2", now));
    // Five failures from elsewhere have not pushed this entry out: its 10 s penalty still runs at
    // 9 s.
    EXPECT_TRUE(sources.IsPenalized("192.0.2.1", now + 9s));
    sources.Fail("", now);
    EXPECT_FALSE(sources.IsPenalized("", now));
    EXPECT_FALSE(sources.HasFailures("", now));
    EXPECT_EQ(sources.Size(), 1u);
}

TEST(TrustedAddresses, KeepsTheMostRecentSuccessesForADay) {
    const auto start = TrustedAddresses::Clock::now();
    TrustedAddresses trusted;
    const auto address = [](std::size_t n) { return "192.0.2." + std::to_string(n); };
    // address(n) succeeds at second n, so address(0) is the oldest until it is added again below.
    // The test needs kCapacity to be at least 3 and below 100: address(2) must be among these and
    // address(99) must not.
    for (std::size_t n = 0; n < TrustedAddresses::kCapacity; ++n) {
        trusted.Add(address(n), start + 1s * n);
    }
    trusted.Add(address(0), start + 100s);  // its success again: now the most recent
    trusted.Add(address(99), start + 101s);
    EXPECT_TRUE(trusted.Contains(address(0), start + 101s));
    EXPECT_FALSE(trusted.Contains(address(1), start + 101s)) << "the oldest success went";
    EXPECT_TRUE(trusted.Contains(address(2), start + 101s));
    EXPECT_EQ(trusted.Size(), TrustedAddresses::kCapacity);

    EXPECT_TRUE(trusted.Contains(address(99), start + 101s + TrustedAddresses::kLifetime - 1s));
    // Exactly kLifetime after its success at 2 s, address(2) is no longer trusted: the end of the
    // lifetime is exclusive.
    EXPECT_FALSE(trusted.Contains(address(2), start + 2s + TrustedAddresses::kLifetime));
    trusted.Remove(address(99));
    // Asked for a time at which it was trusted above, so it is the removal that ends the trust and
    // not its age.
    EXPECT_FALSE(trusted.Contains(address(99), start + 101s));
    trusted.Add("", start);
    EXPECT_FALSE(trusted.Contains("", start));
}

// The order of the checks, through the one call the other ways in use: the outcome is given, and the service
// says whether it may count.
TEST(LoginService, TrustedAddressesThenPenaltiesThenTheBudgetOfTheAddresssTier) {
    // One service serves the whole table of steps, so a step moved or dropped changes the verdicts
    // after it.
    LoginService login;
    std::string password = "secret";
    std::string error;
    // Two guesses per tier in an hour: a guess takes half an hour to come back, so none does
    // during the test.
    ASSERT_TRUE(login.Init({"admin", 10000, 2, 1h}, password, &error)) << error;
    using Verdict = LoginService::Verdict;
    struct Step {
        const char* what;
        const char* user;
        const char* address;
        bool passed;
        Verdict verdict;
    };
    const Step kSteps[] = {
        {"a log-in from no address", "admin", "", true, Verdict::Accepted},
        {"the real user logs in", "admin", "10.0.0.1", true, Verdict::Accepted},
        {"a new address guesses", "admin", "10.0.0.2", false, Verdict::Rejected},
        {"another new address guesses", "admin", "10.0.0.3", false, Verdict::Rejected},
        {"the new addresses' bucket is spent, for the right password too", "admin", "10.0.0.4", true,
         Verdict::Locked},
        {"a guessing address has a bucket of its own", "admin", "10.0.0.2", false, Verdict::Rejected},
        {"two failures in a row: the address is refused", "admin", "10.0.0.2", true, Verdict::Locked},
        {"whatever name it tries", "other", "10.0.0.2", false, Verdict::Locked},
        {"another guessing address spends the last guess", "admin", "10.0.0.3", false, Verdict::Rejected},
        {"another name has buckets of its own", "other", "10.0.0.5", false, Verdict::Rejected},
        {"the guessers' bucket is spent", "admin", "10.0.0.5", true, Verdict::Locked},
        {"the trusted address is checked all the same", "admin", "10.0.0.1", true, Verdict::Accepted},
        {"a success refills nothing", "admin", "10.0.0.4", true, Verdict::Locked},
        {"a trusted address's failure is checked too", "admin", "10.0.0.1", false, Verdict::Rejected},
        {"and ends its trust", "admin", "10.0.0.1", true, Verdict::Locked},
        {"no address is ever trusted", "admin", "", true, Verdict::Locked},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(login.Judge(step.user, step.address, step.passed), step.verdict);
    }
}

// Checks at the same moment cannot all slip past the budget: the decision and the count are one step.
TEST(LoginService, ChecksAtTheSameMomentTakeNoMoreThanTheBudget) {
    LoginService login;
    std::string password = "secret";
    std::string error;
    // Five guesses per name in an hour, so one comes back after 12 minutes and the total below
    // stays exact.
    ASSERT_TRUE(login.Init({"admin", 10000, 5, 1h}, password, &error)) << error;
    constexpr int kNames = 50;
    std::atomic<int> checked{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Each thread tries each of the 50 names 20 times in a row, so eight threads make 160
            // attempts on a name that has 5 guesses.
            for (int i = 0; i < kNames * 20; ++i) {
                // Each from a new address, so that only the name's budget can stop them.
                const std::string address =
                    "10." + std::to_string(t) + "." + std::to_string(i / 250) + "." + std::to_string(i % 250);
                if (login.Judge("user" + std::to_string(i / 20), address, false) ==
                    LoginService::Verdict::Rejected) {
                    // Rejected means the guess was judged and counted; attempts refused as Locked
                    // are left out.
                    ++checked;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Exact in both directions: more than 250 would mean two threads took the same guess, fewer
    // that a guess was lost.
    EXPECT_EQ(checked, 5 * kNames);
}

}  // namespace
}  // namespace kelomira::testing
