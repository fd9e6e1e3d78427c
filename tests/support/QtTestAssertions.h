// Qt Test's checks (QVERIFY, QCOMPARE, and the QTRY_ macros built on them) report to a Qt Test run, which a
// GoogleTest program has none of: a failed check only returned from the test, and the test passed. Every Qt
// test program includes this first (kelomira_add_test QT), so that a failed check fails the test.
#pragma once

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qt_checks {

template <typename T>
std::string QtTestText(const T& value) {
    const std::unique_ptr<char[]> text(QTest::toString(value));
    return text ? std::string(text.get()) : std::string("(not printable)");
}

}  // namespace qt_checks

#undef QFAIL
#define QFAIL(message) FAIL() << (message)

#undef QVERIFY
#define QVERIFY(statement) ASSERT_TRUE(static_cast<bool>(statement)) << #statement

#undef QVERIFY2
#define QVERIFY2(statement, description) \
    ASSERT_TRUE(static_cast<bool>(statement)) << #statement ": " << (description)

// Compared as Qt Test compares (fuzzily for floating point), each side evaluated once.
#undef QCOMPARE
#define QCOMPARE(actual, expected)                                                                         \
    do {                                                                                                   \
        const auto& qtTestActual = (actual);                                                               \
        const auto& qtTestExpected = (expected);                                                           \
        ASSERT_TRUE(QTest::qCompare(qtTestActual, qtTestExpected, #actual, #expected, __FILE__, __LINE__)) \
            << #actual " is " << ::qt_checks::QtTestText(qtTestActual) << ", not "                         \
            << ::qt_checks::QtTestText(qtTestExpected);                                                    \
    } while (false)
