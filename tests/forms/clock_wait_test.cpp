// The clock wait, across midnight too.
#include <gtest/gtest.h>

#include <string>

#include "forms/validation.h"
#include "tests/forms/message_watch.h"

namespace tarvel {
namespace {

using formtest::Fixture;

TEST(ClockWait, WaitsByTheClock) {
    Fixture f;
    double start = f.fe.clockSeconds();
    waitSeconds(f.con, 0);
    // Compared exactly, since a wait of zero must not move the clock at all.
    EXPECT_EQ(f.fe.clockSeconds(), start);
    waitSeconds(f.con, 2.5);
    EXPECT_NEAR(f.fe.clockSeconds() - start, 2.5, 1e-9);
}

TEST(ClockWait, AcrossMidnight) {
    Fixture f;
    f.fe.setClock(2026, 12, 31, 86399.5);
    waitSeconds(f.con, 3);
    // The front end's seconds run on past 86400 while secondsSinceMidnight starts again: 86399.5 +
    // 3 = 86402.5, which is 2.5 into the next day.
    EXPECT_NEAR(f.fe.clockSeconds(), 86402.5, 1e-9);
    EXPECT_NEAR(secondsSinceMidnight(f.con), 2.5, 1e-9);
    EXPECT_EQ(dateText(f.con), "01-01-2027");
}

TEST(ClockWait, LongWaitAcrossMidnight) {
    Fixture f;
    f.fe.setClock(2026, 7, 15, 80000);
    waitSeconds(f.con, 20000);  // more than the 6400 seconds left in the day
    EXPECT_NEAR(f.fe.clockSeconds(), 100000, 1e-6);
    // Starting at 100000, this wait passes the second midnight at 172800 and ends in the third
    // day.
    waitSeconds(f.con, 100000);  // more than a whole day
    EXPECT_NEAR(f.fe.clockSeconds(), 200000, 1e-6);
}

TEST(ClockWait, KeysStayWaiting) {
    Fixture f;
    f.fe.keys("A");
    waitSeconds(f.con, 1);
    // The key was queued before the wait, so it is found here only if waiting leaves it unread.
    EXPECT_EQ(pollKey(f.con), key::chr('A'));
}

}  // namespace
}  // namespace tarvel
