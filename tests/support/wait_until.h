// Runs the event loop until a condition holds. Qt's QTRY_ and QVERIFY macros report to Qt's own test
// runner: under GoogleTest a failed one only returns from the test body, and the test passes. Use
//   ASSERT_TRUE(test::waitUntil([&] { return ...; }, 5000));
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

namespace kv::test {

template <class Done>
bool waitUntil(Done done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(10);
    }
    return true;
}

}  // namespace kv::test
