/*
 * Checks that the redefined Qt Test macros report through GoogleTest. The failing checks sit in
 * free functions because EXPECT_FATAL_FAILURE cannot use a test's local variables; it wants
 * exactly one fatal failure containing the given text.
 */
#include <QString>
#include <QTest>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

void VerifyFalse() {
    QVERIFY(1 + 1 == 3);
}

void VerifyFalseSaying() {
    QVERIFY2(false, "the camera never answered");
}

void CompareDifferentTexts() {
    QCOMPARE(QString("Moving"), QString("Stopped"));
}

void WaitForWhatNeverComes() {
    QTRY_VERIFY_WITH_TIMEOUT(QString("a").isEmpty(), 20);
}

void WaitForAValueThatNeverComes() {
    const int zoom = 1;
    QTRY_COMPARE_WITH_TIMEOUT(zoom, 4, 20);
}

}  // namespace

TEST(QtTestChecks, AFailedCheckFailsTheTestAndSaysWhat) {
    EXPECT_FATAL_FAILURE(VerifyFalse(), "1 + 1 == 3");
    EXPECT_FATAL_FAILURE(VerifyFalseSaying(), "the camera never answered");
    EXPECT_FATAL_FAILURE(CompareDifferentTexts(), "is \"Moving\", not \"Stopped\"");
    EXPECT_FATAL_FAILURE(WaitForWhatNeverComes(), "isEmpty");
    EXPECT_FATAL_FAILURE(WaitForAValueThatNeverComes(), "zoom is 1, not 4");
}

TEST(QtTestChecks, ChecksThatHoldPassAndFloatsCompareAsQtTestComparesThem) {
    int calls = 0;
    const auto next = [&calls] { return ++calls; };
    QCOMPARE(next(), 1);
    EXPECT_EQ(calls, 1);  // each side evaluated once
    // In binary the sum is slightly more than 0.3, so an exact comparison would fail here.
    QCOMPARE(0.1 + 0.2, 0.3);
    // The counter stands at 1, so the first tries see 2 and 3 and only a repeated try gets past 3.
    QTRY_VERIFY_WITH_TIMEOUT(next() > 3, 1000);
    QVERIFY2(true, "never shown");
}
