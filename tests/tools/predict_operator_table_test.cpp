// The operator's additions to the path and openings tables: the far end's
// clock across midnight and the date line, sunrise and sunset against the sun's
// place the greyline uses (none in a polar day or night), the long path's
// distance, bearings and control points, whole F2 hops, and dates with a year.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "json_reader.h"
#include "model/conversions.h"
#include "tests/support/temp_dir.h"
#include "tools/companion/far_end_time.h"
#include "tools/companion/long_path.h"
#include "tools/companion/solar_position.h"
#include "tools/companion/sun_times.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

using testing::JsonReader;
using testing::JsonValue;
using testing::runTool;
using testing::ToolRun;

JsonValue jsonOf(const ToolRun& run) {
    EXPECT_EQ(run.status, 0) << run.err;
    std::string error;
    auto v = JsonReader::read(run.out, &error);
    EXPECT_TRUE(v) << error << "\n" << run.out;
    return v.value_or(JsonValue{});
}

TEST(FarEndTime, IsTheMeanSolarHourAcrossMidnightAndTheDateLine) {
    struct Case {
        float longitudeWest, utc;
        float offset;
        float hours;
        int dayShift;
    } cases[] = {
        {-115.86f, 20, 8, 4, 1},      // Perth: 7.7 hours ahead, 04:00 the next day
        {71.06f, 3, -5, 22, -1},      // Boston: 4.7 hours behind, the day before
        {-179.0f, 12, 12, 0, 1},      // just west of the date line: midnight, the next day
        {179.0f, 12, -12, 0, 0},      // just east of it: the same midnight, this day
        {-7.4f, 23.5f, 0, 23.5f, 0},  // within 7.5 degrees of Greenwich: UTC
        {-7.6f, 23.5f, 1, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longitudeWest);
        EXPECT_EQ(tools::meanSolarOffset(c.longitudeWest), c.offset);
        const tools::ClockAt at = tools::clockAt(c.utc, c.offset);
        EXPECT_FLOAT_EQ(at.hours, c.hours);
        EXPECT_EQ(at.dayShift, c.dayShift);
    }

    // Both sides of the date line through the tool: the same clock, a day apart.
    TempDir dir;
    const std::string args = "path --from 0,0 --date 2027-01-04 --start 12 --hours 1 --flux 100";
    JsonValue west = jsonOf(runTool("tarvel-predict", args + " --to 0,-179 --json", dir.path()));
    JsonValue east = jsonOf(runTool("tarvel-predict", args + " --to 0,179 --json", dir.path()));
    EXPECT_EQ(west["farUtcOffset"].number, 12);
    EXPECT_EQ(east["farUtcOffset"].number, -12);
    EXPECT_EQ(west["rows"].items.at(0)["farLocal"].text, "00:00");
    EXPECT_EQ(east["rows"].items.at(0)["farLocal"].text, "00:00");
    ToolRun text = runTool("tarvel-predict", args + " --to 0,-179 --bands 7", dir.path());
    EXPECT_NE(text.out.find("Far end's time UTC + 12 (its mean solar time, to the hour)\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\n12:00  00:00+1  "), std::string::npos) << text.out;
    // The real offset given stands in for it.
    JsonValue given = jsonOf(
        runTool("tarvel-predict", args + " --to 0,-179 --to-utc-offset 13 --json", dir.path()));
    EXPECT_EQ(given["rows"].items.at(0)["farLocal"].text, "01:00");
    ToolRun csv =
        runTool("tarvel-predict",
                "openings --from 0,0 --date 2027-01-04 --flux 100 --to 0,-179 --csv", dir.path());
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.out.find(",12:00,12:00,14,MUF,"), std::string::npos);
    EXPECT_NE(csv.out.find(",2027-01-04T12:00Z,00:00\n"), std::string::npos) << csv.out;
}

TEST(SunTimes, AreWhereTheGreylinesSunCrossesTheHorizon) {
    struct Case {
        int month, day;
        double latitude, longitudeWest;
        double rise, set;  // UTC hours from an almanac, to the minute
    } cases[] = {
        {1, 4, 42.36, 71.06, 12 + 13 / 60.0, 21 + 25 / 60.0},     // Boston
        {1, 4, -31.95, -115.86, 21 + 17 / 60.0, 11 + 26 / 60.0},  // Perth
        {6, 21, 51.5, 0.1, 3 + 43 / 60.0, 20 + 21 / 60.0},        // London
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latitude);
        tools::SunTimes t = tools::sunTimes(c.month, c.day, c.latitude, c.longitudeWest);
        ASSERT_TRUE(t.sunrise && t.sunset);
        EXPECT_FALSE(t.polarDay || t.polarNight);
        EXPECT_NEAR(*t.sunrise, c.rise, 2 / 60.0);
        EXPECT_NEAR(*t.sunset, c.set, 2 / 60.0);
        for (double at : {*t.sunrise, *t.sunset}) {
            auto height = [&](double h) {
                return tools::solarElevation(tools::subSolarPoint(c.month, c.day, h), c.latitude,
                                             c.longitudeWest);
            };
            EXPECT_NEAR(height(at), tools::kSunriseElevation, 0.01);
            // Rising at sunrise, setting at sunset.
            EXPECT_EQ(height(at + 0.1) > height(at), at == *t.sunrise);
        }
    }
    // Svalbard: the midnight sun at the solstice, the polar night in January.
    tools::SunTimes summer = tools::sunTimes(6, 21, 78.2, -15.6);
    EXPECT_TRUE(summer.polarDay);
    EXPECT_FALSE(summer.sunrise || summer.sunset);
    tools::SunTimes winter = tools::sunTimes(1, 4, 78.2, -15.6);
    EXPECT_TRUE(winter.polarNight);
    EXPECT_FALSE(winter.sunrise || winter.sunset);

    // The tool's JSON: the first date in from/to, null for none, each date where rows span two.
    TempDir dir;
    JsonValue v = jsonOf(runTool("tarvel-predict",
                                 "path --from 42.36,71.06 --to 78.2N,15.6E --flux 100 "
                                 "--date 2027-01-04 --start 23 --hours 2 --json",
                                 dir.path()));
    EXPECT_EQ(v["from"]["sunrise"].text, "12:14");
    EXPECT_EQ(v["from"]["sunset"].text, "21:25");
    EXPECT_EQ(v["to"]["sunrise"].type, JsonValue::Type::Null);
    EXPECT_EQ(v["to"]["sunset"].type, JsonValue::Type::Null);
    ASSERT_EQ(v["days"].items.size(), 2u);
    EXPECT_EQ(v["days"].items[1]["date"].text, "01/05");
    EXPECT_EQ(v["days"].items[1]["from"]["sunrise"].text, "12:13");
    ToolRun text = runTool("tarvel-predict",
                           "path --from 42.36,71.06 --to 78.2N,15.6E --flux 100 "
                           "--date 2027-06-21 --hours 1",
                           dir.path());
    EXPECT_NE(text.out.find("; far end no sunrise or sunset (polar day)\n"), std::string::npos)
        << text.out;
}

TEST(LongPath, IsTheRestOfTheCircleWithItsControlPointsOnIt) {
    TempDir dir;
    const double circle = 2 * std::numbers::pi * 6371.0;
    for (const char* to : {"31.95S,115.86E", "IO91", "10N,71.06W", "0,-90"}) {
        SCOPED_TRACE(to);
        JsonValue v = jsonOf(runTool("tarvel-predict",
                                     std::string("path --from 42.36,71.06 --to ") + to +
                                         " --flux 120 --date 2027-01-04 --hours 2 "
                                         "--long-path --json",
                                     dir.path()));
        const JsonValue& lp = v["longPath"];
        EXPECT_NEAR(v["distanceKm"].number + lp["km"].number, circle, 0.01);
        EXPECT_NEAR(std::fmod(v["bearing"].number + 180, 360), lp["bearing"].number, 1e-3);
        EXPECT_NEAR(std::fmod(v["backBearing"].number + 180, 360), lp["backBearing"].number, 1e-3);
        EXPECT_EQ(v["f2Hops"].number, std::ceil(v["hops"].number));
        EXPECT_EQ(lp["f2Hops"].number, std::ceil(lp["hops"].number));
        ASSERT_EQ(v["rows"].items.size(), 2u);
        EXPECT_TRUE(v["rows"].items[0]["longPath"].has("muf"));
    }

    // Along the equator from 0 E to 90 E the long path runs west from the
    // user and east from the far end: half a hop (1 / 3.18 radian) in from each.
    const PathEnds ends{0, 0, 0, -90 * degreesToRadians};
    std::vector<tools::PlacedPoint> points = tools::longPathControlPoints(ends);
    ASSERT_EQ(points.size(), 2u);
    const float halfHop = 1 / 3.18f / degreesToRadians;
    auto east = [](const tools::PlacedPoint& p) {
        float west = p.at.lonRadians / degreesToRadians;
        return west > 180 ? 360 - west : -west;
    };
    EXPECT_NEAR(points[0].at.latRadians, 0, 1e-4);
    EXPECT_NEAR(east(points[0]), 90 + halfHop, 0.01);
    EXPECT_NEAR(points[1].at.latRadians, 0, 1e-4);
    // The model's loop puts the second at 0.9999 - 1/(2n): a little farther in.
    EXPECT_NEAR(points[1].fraction, 0.9999f - points[0].fraction, 1e-6);
    EXPECT_NEAR(east(points[1]), -halfHop - 0.0001f * 270, 0.01);
    // Its frequency differs from the short path's: the control points are others.
    const float sunspot = fluxToSunspot(120), day = dateToDayNumber(1, 4);
    EXPECT_NE(tools::longPathFrequency(ends, sunspot, day, 12, "MUF"),
              tools::longPathFrequency({0, 0, 0, 90 * degreesToRadians}, sunspot, day, 12, "MUF"));
}

TEST(DatesWithAYear, TwentyNinthOfFebruaryOnlyInALeapYear) {
    TempDir dir;
    const std::string path = "path --from FN42 --to IO91 --flux 120 --hours 1 --csv ";
    struct Case {
        std::string now, date;
        int status;
        std::string time;  // of the first row, or the error
    } cases[] = {
        {"2027-01-04T10:00", "02/29", 2, "--date: '02/29' is not a day: 2027 has no 29 February"},
        {"2027-01-04T10:00", "2027-02-29", 2,
         "--date: '2027-02-29' is not a day: 2027 has no 29 February"},
        {"2027-01-04T10:00", "2028-02-29", 0, "2028-02-29T00:00Z"},
        {"2028-01-04T10:00", "02/29", 0, "2028-02-29T00:00Z"},
        {"2027-01-04T10:00", "01/04", 0, "2027-01-04T00:00Z"},
        {"2027-01-04T10:00", "2031-12-25", 0, "2031-12-25T00:00Z"},
        {"2027-01-04T10:00", "2027-13-01", 2, "--date: '2027-13-01' has no month 1 to 12"},
        {"2027-01-04T10:00", "2027-1-4", 2, "is not a date MM/DD or YYYY-MM-DD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now + " " + c.date);
        ToolRun run =
            runTool("tarvel-predict", path + "--date " + c.date + " --now " + c.now, dir.path());
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.time), std::string::npos)
            << run.out << run.err;
    }
    // grid and map read dates the same way.
    ToolRun grid = runTool("tarvel-predict",
                           "grid --from FN42 --flux 120 --date 02/29 --time 1200 --kind MUF "
                           "--cutoffs 5,10,15 --now 2027-01-04T10:00",
                           dir.path());
    EXPECT_EQ(grid.status, 2);
    EXPECT_NE(grid.err.find("2027 has no 29 February"), std::string::npos) << grid.err;

    // A date movie's end: the same rule, and within the year of its start.
    const std::string movie =
        "map --from FN42 --flux 120 --time 0000 --kind MUF --cutoffs 5,10,15 "
        "--pictures '" +
        std::string(TARVEL_SOURCE_DIR) + "/install' -o '" + (dir / "Y.MOV").string() + "' ";
    for (const char* until : {"02/29", "2028-03-01"}) {
        ToolRun run = runTool(
            "tarvel-predict",
            movie + "--now 2027-01-04T10:00 --date 2027-01-04 --until-date " + until, dir.path());
        EXPECT_EQ(run.status, 2) << until;
        EXPECT_NE(run.err.find(until[0] == '0' ? "2027 has no 29 February" : "within one year"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "Y.MOV"));
    }
    ToolRun leap =
        runTool("tarvel-predict",
                movie + "--now 2028-01-04T10:00 --date 02/01 --until-date 2028-02-29", dir.path());
    EXPECT_EQ(leap.status, 0) << leap.err;

    // Rows past the year's end carry the next year.
    JsonValue v = jsonOf(runTool("tarvel-predict",
                                 "path --from FN42 --to IO91 --flux 120 --hours 2 --json "
                                 "--now 2026-12-31T23:10",
                                 dir.path()));
    ASSERT_EQ(v["rows"].items.size(), 2u);
    EXPECT_EQ(v["rows"].items[0]["time"].text, "2026-12-31T23:00Z");
    EXPECT_EQ(v["rows"].items[1]["time"].text, "2027-01-01T00:00Z");
    ToolRun world =
        runTool("tarvel-predict", "openings --from FN42 --flux 120 --world --date 2027-03-01 --csv",
                dir.path());
    ASSERT_EQ(world.status, 0) << world.err;
    EXPECT_NE(world.out.find(",2027-03-01T23:00Z\n"), std::string::npos) << world.out;
}

}  // namespace
}  // namespace tarvel
