// tarvel-predict's places: every written form of a place gives the same path
// as its decimal form in the program's convention, and the path's heading
// carries the great-circle distance, the bearings and the model's hops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json_reader.h"
#include "model/conversions.h"
#include "tests/support/temp_dir.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

using testing::JsonReader;
using testing::runTool;
using testing::ToolRun;

// Each place is used at both ends, first as --to and then as --from, and the JSON is compared as
// whole text. That holds only while the output says nothing of how the place was typed.
TEST(PredictPlaces, EachFormGivesThePathOfItsDecimalEquivalent) {
    TempDir dir;
    // Locator centres worked out by hand: a field is 20 x 10 degrees, a square
    // 2 x 1, a subsquare 5' x 2.5', an extended square 0.5' x 0.25'.
    struct Case {
        // South and east are therefore negative in the decimal form. FN42ll by longitude: F is 5 x
        // 20 - 180 = -80, 4 x 2 makes -72, l adds 11 x 5' = 55', and half a subsquare, 2.5', gives
        // 71.0416667 W.
        std::string written, decimal;  // decimal: degrees north, degrees west
    } cases[] = {
        {"42.4N,71.1W", "42.4,71.1"},
        {"n42.4,w71.1", "42.4,71.1"},
        {"71.1W,42.4N", "42.4,71.1"},
        {"33.9S,151.2E", "-33.9,-151.2"},
        {"S33.9, E151.2", "-33.9,-151.2"},
        {"42.4 N, 71.1 W", "42.4,71.1"},
        {"0N,0E", "0,0"},
        {"0S,0W", "0,0"},
        {"FN42", "42.5,71"},
        {"fn42", "42.5,71"},
        {"FN42ll", "42.4791667,71.0416667"},
        {"FN42ll45", "42.48125,71.0458333"},
        {"IO91wm", "51.5208333,0.125"},
        {"QF56od", "-33.8541667,-151.2083333"},
        {"AA00aa00", "-89.9979167,179.9958333"},
        {"RR99XX99", "89.9979167,-179.9958333"},
    };
    const std::string rest = " --date 11/11 --flux 133 --json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // The single quotes keep a form with spaces, such as "42.4 N, 71.1 W", one argument.
        ToolRun written = runTool("tarvel-predict",
                                  "path --from 40,75 --to '" + c.written + "'" + rest, dir.path());
        ToolRun decimal =
            runTool("tarvel-predict", "path --from 40,75 --to " + c.decimal + rest, dir.path());
        // Two failed runs could both print nothing and compare equal, so success comes before the
        // comparison.
        ASSERT_EQ(written.status, 0) << written.err;
        ASSERT_EQ(decimal.status, 0) << decimal.err;
        EXPECT_EQ(written.out, decimal.out);
        // The same place as the user's end of the path.
        ToolRun from = runTool("tarvel-predict",
                               "path --from '" + c.written + "' --to 40,75" + rest, dir.path());
        ToolRun fromDecimal = runTool(
            "tarvel-predict", "path --from " + c.decimal + " --to 40,75" + rest, dir.path());
        ASSERT_EQ(from.status, 0) << from.err;
        EXPECT_EQ(from.out, fromDecimal.out);
    }
}

// Each pair runs twice: JSON for the figures within a tolerance, plain text for the rounded
// heading line.
TEST(PredictPlaces, HeadingGivesDistanceBearingsAndHops) {
    TempDir dir;
    // About 10007.5 km, which the heading rounds to 10008.
    const double quarter = 6371.0 * 3.14159265358979 / 2;  // a quarter of a great circle
    struct Case {
        std::string from, to;
        double km, bearing, back;
        // A quarter circle gives 1.59 x 1.5708 = 2.50, shown with 3F2, the next whole number up.
        // From 60N to the pole it is 1.59 x 0.5236 = 0.83, which the minimum raises to 1.
        float hops;  // the model's n: 1.59 per radian, at least 1
        std::string heading;
    } cases[] = {
        {"0,0", "0,-90", quarter, 90, 270, 1.59f * 3.1415927f / 2,
         "Great circle 10008 km, bearing 90.0 degrees (back 270.0), 2.50 hops (3F2)\n"},
        {"0,0", "45N,0E", quarter / 2, 0, 180, 1.59f * 3.1415927f / 4,
         "Great circle 5004 km, bearing 0.0 degrees (back 180.0), 1.25 hops (2F2)\n"},
        {"0,90", "0,0", quarter, 90, 270, 1.59f * 3.1415927f / 2,
         "Great circle 10008 km, bearing 90.0 degrees (back 270.0), 2.50 hops (3F2)\n"},
        {"10S,20W", "10S,20W", 0, 0, 0, 1,
         "Great circle 0 km, bearing 0.0 degrees (back 0.0), 1.00 hops (1F2)\n"},
        {"60N,0E", "90N,0E", quarter / 3, 0, 180, 1,
         "Great circle 3336 km, bearing 0.0 degrees (back 180.0), 1.00 hops (1F2)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " to " + c.to);
        const std::string args =
            "path --from " + c.from + " --to " + c.to + " --date 3/21 --flux 100";
        ToolRun json = runTool("tarvel-predict", args + " --json", dir.path());
        ASSERT_EQ(json.status, 0) << json.err;
        std::string error;
        auto v = JsonReader::read(json.out, &error);
        // The value is dereferenced below, so unreadable JSON has to end the test here.
        ASSERT_TRUE(v) << error;
        EXPECT_NEAR((*v)["distanceKm"].number, c.km, 0.01);
        EXPECT_NEAR((*v)["bearing"].number, c.bearing, 1e-4);
        EXPECT_NEAR((*v)["backBearing"].number, c.back, 1e-4);
        EXPECT_NEAR((*v)["hops"].number, c.hops, 1e-4);
        for (const char* end : {"from", "to"}) {
            const auto& place = (*v)[end];
            // An exact count makes an added member fail, which the lookups by name below would not
            // notice.
            EXPECT_EQ(place.members.size(), 5u)
                << end << ": latitude, both longitudes, sunrise and sunset only";
            EXPECT_TRUE(place.has("sunrise") && place.has("sunset")) << end;
            // Exact equality also holds on the Greenwich meridian, because 0 and -0 compare equal.
            EXPECT_EQ(place["longitudeEast"].number, -place["longitudeWest"].number) << end;
            EXPECT_TRUE(place.has("latitude")) << end;
        }
        ToolRun text = runTool("tarvel-predict", args, dir.path());
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_NE(text.out.find(c.heading), std::string::npos) << text.out;
    }
}

// The same path runs with no offset, one ahead of UTC and one behind, to cover the date mark in
// both directions.
TEST(PredictPlaces, LocalColumnOnlyWithAnOffset) {
    TempDir dir;
    const std::string args = "path --from 42,71 --to 51,0 --date 6/21 --flux 150";
    ToolRun utc = runTool("tarvel-predict", args, dir.path());
    ToolRun local = runTool("tarvel-predict", args + " --utc-offset 2", dir.path());
    ASSERT_EQ(utc.status, 0) << utc.err;
    ASSERT_EQ(local.status, 0) << local.err;
    // The header differs in spacing as well as in the missing column, so both layouts are matched
    // from the line start.
    EXPECT_NE(utc.out.find("\n  UTC    Far        HPF    MUF    FOT  1.8"), std::string::npos)
        << utc.out;
    EXPECT_NE(utc.out.find("\n00:00  "), std::string::npos) << utc.out;
    EXPECT_EQ(utc.out.find("Local"), std::string::npos);
    EXPECT_NE(local.out.find("local time = UTC + 2\n"), std::string::npos) << local.out;
    EXPECT_NE(local.out.find("\n  UTC   Local    Far         HPF    MUF    FOT  1.8"),
              std::string::npos)
        << local.out;
    EXPECT_NE(local.out.find("\n00:00  02:00    "), std::string::npos) << local.out;
    // 22 + 2 = 24 wraps to 00:00 on the next day, marked +1.
    EXPECT_NE(local.out.find("\n22:00  00:00+1  "), std::string::npos) << local.out;
    ToolRun west = runTool("tarvel-predict", args + " --utc-offset -5", dir.path());
    // 0 - 5 wraps back to 19:00 on the day before, marked -1; from 05:00 UTC the dates agree again
    // and blanks take the mark's place.
    EXPECT_NE(west.out.find("\n00:00  19:00-1  "), std::string::npos) << west.out;
    EXPECT_NE(west.out.find("\n05:00  00:00    "), std::string::npos) << west.out;
}

}  // namespace
}  // namespace tarvel
