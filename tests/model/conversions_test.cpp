// Conversions: solar flux and sunspot number, clock times, day numbers, the
// guarded arc cosine and the grid transforms.
#include "model/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace tarvel {
namespace {

// Checks the conversion functions against known values, against their own inverses and, for the
// arc cosine, against the standard library. The tests share no state and can run in any order.
// Exact comparisons mark results that must come out to the bit, while tolerances allow for float
// rounding.
TEST(MonthLengths, FebruaryHas29AndTheYear366) {
    EXPECT_EQ(kMonthLengths[2], 29);
    // The sum starts at index 1 because months count from 1 in this table.
    EXPECT_EQ(std::accumulate(kMonthLengths.begin() + 1, kMonthLengths.end(), 0), 366);
}

TEST(SolarFlux, KnownPairs) {
    struct Case {
        float flux;
        float sunspot;
    };
    const Case kCases[] = {{65.0f, 0.0f}, {146.0f, 100.0f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.flux);
        EXPECT_NEAR(fluxToSunspot(c.flux), c.sunspot, 1e-3f);
        EXPECT_NEAR(sunspotToFlux(c.sunspot), c.flux, 1e-4f);
    }
    // The loop above would let a tiny residue through; the lowest flux must give exactly zero.
    EXPECT_EQ(fluxToSunspot(65.0f), 0.0f);
}

TEST(SolarFlux, RoundTripOfWholeFluxes) {
    for (int flux = 65; flux <= 300; ++flux) {
        const float f = static_cast<float>(flux);
        // The tolerance grows with the flux, as float spacing does: about 0.00013 at 65 and 0.0006
        // at 300.
        EXPECT_NEAR(sunspotToFlux(fluxToSunspot(f)), f, f * 2e-6f) << flux;
    }
}

TEST(HoursToHhmmText, Texts) {
    struct Case {
        float hours;
        const char* text;
    };
    // 9.9999 hours is 59.994 minutes past nine, which rounds to 60 and gives 1000, while 59.4
    // minutes stays 59. Hour 24 is kept and does not wrap to 0000.
    const Case kCases[] = {
        {9.5f, "0930"},
        {0.25f, "0015"},
        {17.5f, "1730"},
        {24.0f, "2400"},
        {0.0f, "0000"},
        {9.0f + 5.0f / 60.0f, "0905"},
        // Minutes that round to 60 carry into the hour.
        {9.9999f, "1000"},
        {23.9999f, "2400"},
        {12.0f + 59.4f / 60.0f, "1259"},
    };
    for (const Case& c : kCases) EXPECT_EQ(hoursToHhmmText(c.hours), c.text) << c.hours;
}

TEST(HhmmToHours, Numbers) {
    struct Case {
        float hhmm;
        float hours;
    };
    const Case kCases[] = {{1730.0f, 17.5f},     {930.0f, 9.5f}, {2400.0f, 24.0f},
                           {5.0f, 5.0f / 60.0f}, {0.0f, 0.0f},   {2359.0f, 23.0f + 59.0f / 60.0f}};
    for (const Case& c : kCases) EXPECT_FLOAT_EQ(hhmmToHours(c.hhmm), c.hours) << c.hhmm;
}

TEST(DayNumber, OfDates) {
    struct Case {
        float month, day, dayNumber;
    };
    // A day number is 30.4 for each month gone by plus the day, so 1 March is 2 x 30.4 + 1 = 61.8.
    const Case kCases[] = {
        {1, 1, 1.0f}, {2, 1, 31.4f}, {3, 1, 61.8f}, {12, 31, 11.0f * 30.4f + 31.0f}};
    for (const Case& c : kCases) {
        EXPECT_FLOAT_EQ(dateToDayNumber(c.month, c.day), c.dayNumber) << c.month << "/" << c.day;
    }
}

// The first of February, April, June, September and November comes back as
// the 31st of the month before; every other date gives itself back.
TEST(DayNumber, EveryDateRoundTrips) {
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= kMonthLengths[month]; ++day) {
            const bool shifted =
                day == 1 && (month == 2 || month == 4 || month == 6 || month == 9 || month == 11);
            // 1 February is 31.4, which also lies within January's reach and comes back as 31
            // January. 1 March, at 61.8, is far enough on to keep its date.
            const MonthDay expected = shifted ? MonthDay{month - 1, 31} : MonthDay{month, day};
            const MonthDay found = dayNumberToDate(
                dateToDayNumber(static_cast<float>(month), static_cast<float>(day)));
            EXPECT_EQ(found.month, expected.month) << month << "/" << day;
            EXPECT_EQ(found.day, expected.day) << month << "/" << day;
        }
    }
}

TEST(DayNumber, WholeDayCountsFromNewYear) {
    // 1 January plus 35 days, as a date movie in steps of 7 reaches it.
    const MonthDay found = dayNumberToDate(36.0f);
    // 36 less January's 30.4 leaves 5.6, which comes back as day 6.
    EXPECT_EQ(found.month, 2);
    EXPECT_EQ(found.day, 6);
}

TEST(ArcCos, EndsAndMiddle) {
    EXPECT_EQ(arcCos(1.0f), 0.0f);
    // The fixed points are constants of four decimals. 3.1416 is about 7e-6 above pi, still inside
    // the 1e-5 allowed below.
    EXPECT_EQ(arcCos(-1.0f), 3.1416f);
    EXPECT_EQ(arcCos(0.0f), 1.5708f);
    for (float x = -0.99f; x < 1.0f; x += 0.01f) EXPECT_NEAR(arcCos(x), std::acos(x), 1e-5f) << x;
}

TEST(GridTransforms, Rows) {
    // Row 124 has its own value of -2, though the rows 8 either side of it mirror each other at
    // less than a degree.
    EXPECT_EQ(rowToLatitude(124.0f), -2.0f);
    const float north = rowToLatitude(116.0f);
    EXPECT_GT(north, 0.0f);
    EXPECT_LT(north, 1.0f);
    EXPECT_EQ(rowToLatitude(132.0f), -north);
    EXPECT_NEAR(rowToLatitude(20.0f), 80.0f, 0.5f);
    // Spacing in latitude grows towards the equator row.
    EXPECT_GT(rowToLatitude(108.0f) - rowToLatitude(116.0f),
              rowToLatitude(20.0f) - rowToLatitude(28.0f));
}

TEST(GridTransforms, Columns) {
    EXPECT_EQ(columnToLongitude(316.0f), 0.0f);
    EXPECT_GT(columnToLongitude(300.0f), 0.0f);  // left of Greenwich is west
    // Column 12 is 304 columns left of 316, at 1.7 columns a degree: about 178.8 west, just short
    // of the antimeridian.
    EXPECT_NEAR(columnToLongitude(12.0f), 304.0f / 1.7f, 1e-4f);
    EXPECT_LT(columnToLongitude(12.0f), 180.0f);
    EXPECT_GT(columnToLongitude(620.0f), -180.0f);
    EXPECT_NEAR(columnToLongitude(12.0f) - columnToLongitude(28.0f), 16.0f / 1.7f, 1e-4f);
}

}  // namespace
}  // namespace tarvel
