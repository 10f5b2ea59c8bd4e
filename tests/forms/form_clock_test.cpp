// The forms' clock: the computer's clock, whatever its zone, in UTC plus the
// settings' offset.
#include "forms/form_clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "frontends/headless/headless.h"

namespace tarvel {
namespace {

TEST(FormClock, IsTheSettingsZoneWhateverTheComputersZone) {
    struct Case {
        const char* computerZone;  // POSIX TZ
        int hour, minute;          // the computer's clock on 12-31-2026
        float utcOffset;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {"UTC0", 13, 7, -5, "12-31-2026", "08:07:00"},     // a server in UTC, settings at EST
        {"EST5", 13, 7, -5, "12-31-2026", "13:07:00"},     // the computer in the settings' zone
        {"JST-9", 13, 7, -5, "12-30-2026", "23:07:00"},    // nine hours east: the day before
        {"UTC0", 22, 30, 5.5f, "01-01-2027", "04:00:00"},  // half an hour zone, the next year
        {"UTC0", 13, 7, 0, "12-31-2026", "13:07:00"},
        {"EST5", 13, 7, 1e10f, "12-31-2026", "18:07:00"},  // no zone's offset: UTC
    };
    for (const Case& c : cases) {
        ::setenv("TZ", c.computerZone, 1);
        ::tzset();
        HeadlessFrontEnd fe;
        Console con(fe);
        fe.setClock(2026, 12, 31, c.hour * 3600 + c.minute * 60);
        FormClock clock = formClock(con, c.utcOffset);
        EXPECT_EQ(clock.date, c.date) << c.computerZone << " " << c.utcOffset;
        EXPECT_EQ(clock.time, c.time) << c.computerZone << " " << c.utcOffset;
    }
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace tarvel
