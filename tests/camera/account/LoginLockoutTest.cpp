#include <gtest/gtest.h>

#include "account/NameLockout.h"
#include "account/SourcePenalties.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using camera::NameLockout;
using camera::SourcePenalties;
using State = NameLockout::State;

NameLockout::Key KeyOf(unsigned char n) {
    NameLockout::Key key{};
    key[0] = n;
    return key;
}

const NameLockout::Key kAccount = KeyOf(0);

TEST(NameLockout, AFullTableRefusesNewNamesAndForgetsNoneThatCount) {
    const auto start = NameLockout::Clock::now();
    NameLockout names(3, 10s, 2, kAccount);
    const NameLockout::Key a = KeyOf(1), b = KeyOf(2), c = KeyOf(3);
    names.Fail(a, start);
    names.Fail(b, start);
    EXPECT_EQ(names.Check(c, start), State::Full);
    names.Fail(c, start);  // refused by Check: must not displace anyone
    EXPECT_EQ(names.Size(), 2u);

    // The account has a slot of its own, and a full table neither lifts its lock nor makes room for it.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(names.Check(kAccount, start), State::Open) << i;
        names.Fail(kAccount, start);
    }
    EXPECT_EQ(names.Check(kAccount, start + 9s), State::Locked);
    EXPECT_EQ(names.Check(c, start + 9s), State::Full);

    // a's first failure was kept through the flood: two more lock it.
    names.Fail(a, start + 1s);
    names.Fail(a, start + 1s);
    EXPECT_EQ(names.Check(a, start + 2s), State::Locked);
    EXPECT_EQ(names.Check(kAccount, start + 10s), State::Open) << "a lock ends after its time";

    // Room comes back only as entries end: a's lock running out, b staying quiet long enough.
    EXPECT_EQ(names.Check(c, start + 10s), State::Full);
    EXPECT_EQ(names.Check(c, start + 11s), State::Open);
    names.Fail(c, start + 11s);
    EXPECT_EQ(names.Check(KeyOf(4), start + 11s), State::Full);
    EXPECT_EQ(names.Check(KeyOf(4), start + NameLockout::kFailureMemory), State::Open);
}

TEST(NameLockout, ASuccessStartsTheCountAgain) {
    const auto now = NameLockout::Clock::now();
    NameLockout names(3, 10s, 4, kAccount);
    names.Fail(kAccount, now);
    names.Fail(kAccount, now);
    names.Succeed(kAccount);
    names.Fail(kAccount, now);
    names.Fail(kAccount, now);
    EXPECT_EQ(names.Check(kAccount, now), State::Open);
    names.Fail(kAccount, now);
    EXPECT_EQ(names.Check(kAccount, now), State::Locked);
}

// Penalty n lasts 2^(n-1) times the base, up to 2^kMaxDoublings.
TEST(SourcePenalties, PenaltiesDoubleUpToTheirLimitAndEndWithASuccess) {
    auto now = SourcePenalties::Clock::now();
    SourcePenalties sources(2, 1s, 8);
    for (int n = 1; n <= SourcePenalties::kMaxDoublings + 2; ++n) {
        SCOPED_TRACE(n);
        const auto length = 1s * (1 << std::min(n - 1, SourcePenalties::kMaxDoublings));
        sources.Fail("192.0.2.1", now);
        EXPECT_FALSE(sources.IsPenalized("192.0.2.1", now)) << "one failure short";
        sources.Fail("192.0.2.1", now);
        EXPECT_TRUE(sources.IsPenalized("192.0.2.1", now + length - 1ms));
        EXPECT_FALSE(sources.IsPenalized("192.0.2.1", now + length));
        EXPECT_FALSE(sources.IsPenalized("192.0.2.2", now)) << "other addresses are not touched";
        now += length;
    }
    sources.Succeed("192.0.2.1");
    sources.Fail("192.0.2.1", now);
    sources.Fail("192.0.2.1", now);
    EXPECT_FALSE(sources.IsPenalized("192.0.2.1", now + 1s)) << "a success starts again from the base";

    // Quiet for long enough after a penalty, an address starts again from the base too.
    sources.Fail("192.0.2.1", now);
    sources.Fail("192.0.2.1", now);  // a second penalty: 2 s
    now += 2s + SourcePenalties::kMemory;
    sources.Fail("192.0.2.1", now);
    sources.Fail("192.0.2.1", now);
    EXPECT_FALSE(sources.IsPenalized("192.0.2.1", now + 1s));
}

TEST(SourcePenalties, AFullTableLeavesNewAddressesUncountedAndKeepsTheOthers) {
    const auto now = SourcePenalties::Clock::now();
    SourcePenalties sources(1, 10s, 1);
    sources.Fail("192.0.2.1", now);
    for (int i = 0; i < 5; ++i) {
        sources.Fail("192.0.2.2", now);
    }
    EXPECT_FALSE(sources.IsPenalized("192.0.2.2", now));
    EXPECT_TRUE(sources.IsPenalized("192.0.2.1", now + 9s));
    sources.Fail("", now);
    EXPECT_FALSE(sources.IsPenalized("", now));
    EXPECT_EQ(sources.Size(), 1u);
}

}  // namespace
}  // namespace kelomira::testing
