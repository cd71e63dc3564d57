#pragma once
// Waiting in tests: the event loop runs until a condition holds or a deadline passes; a
// condition still false at the deadline fails the test (fatally) with the condition's text.
// Used wherever a test waits for a window, a dialog, a timer or another process.

#include <gtest/gtest.h>

#include <QTest>

namespace scrivello {

// How long a test waits for a condition before it fails.
inline constexpr int kWaitTimeoutMs = 5000;

}  // namespace scrivello

// Waits up to `timeoutMs` for `condition`; fails the test and returns if it never holds.
#define WAIT_FOR_TIMEOUT(condition, timeoutMs)                                                \
    ASSERT_TRUE(                                                                              \
        QTest::qWaitFor([&]() -> bool { return static_cast<bool>(condition); }, (timeoutMs))) \
        << "timed out after " << (timeoutMs) << " ms waiting for: " #condition

// Waits the usual deadline for `condition`.
#define WAIT_FOR(condition) WAIT_FOR_TIMEOUT(condition, ::scrivello::kWaitTimeoutMs)

// Waits the usual deadline for `actual == expected`; on time-out fails showing both values.
#define WAIT_FOR_EQ(actual, expected)                                           \
    do {                                                                        \
        (void)QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, \
                              ::scrivello::kWaitTimeoutMs);                     \
        ASSERT_EQ(actual, expected);                                            \
    } while (false)
