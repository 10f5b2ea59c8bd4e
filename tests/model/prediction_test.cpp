// The frequency prediction against hand-worked figures: the one-hop / two-hop
// step, polar night, day and night, the chart kinds, degenerate paths, and a
// sweep over the whole map grid for finite, positive values. The values cell by
// cell are checked against the plain transcription in oracle_grid_test.cpp.
#include "model/prediction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "model/conversions.h"
#include "model/prediction_steps.h"

namespace tarvel {
namespace {

// The callback returns true at each point so that the walk goes on to the last one.
int countControlPoints(float hops) {
    int count = 0;
    forEachControlPoint(controlPointLoop(hops), [&](float) {
        ++count;
        return true;
    });
    return count;
}

std::vector<float> controlPointFractions(float hops) {
    std::vector<float> fractions;
    forEachControlPoint(controlPointLoop(hops), [&](float f) {
        fractions.push_back(f);
        return true;
    });
    return fractions;
}

// Takes degrees and returns radians, the unit predictFrequency takes. Longitudes are west
// positive, so 40 degrees east is written -40.
float degrees(float value) {
    return value * degreesToRadians;
}

TEST(Prediction, OneHopSamplesTheMiddleTwoHopsHalfAHopFromEachEnd) {
    EXPECT_EQ(controlPointFractions(1.0f), std::vector<float>{0.5f});
    const float n = 1.5f;
    // The second fraction is built as start plus step, in that order of operations, because the
    // vectors are compared exactly: 0.3333 + 0.33323 = 0.66657. The simplified form in the next
    // check can round differently and so has a tolerance.
    EXPECT_EQ(controlPointFractions(n),
              (std::vector<float>{1.0f / (2.0f * n), 1.0f / (2.0f * n) + (0.9999f - 1.0f / n)}));
    EXPECT_NEAR(controlPointFractions(n)[1], 0.9999f - 1.0f / (2.0f * n), 1e-6f);
    // Even a long path keeps two points: from 0.0625 a step of 0.8749 reaches 0.9374, just inside
    // 1 - 0.0625, and a third would pass it.
    EXPECT_EQ(controlPointFractions(8.0f).size(), 2u);
}

TEST(Prediction, ObliquityFactorDropsFromOneHopToTwo) {
    // Two equator paths from Greenwich, one just inside one hop, one just past
    // the start of the two-point paths; their control points nearly coincide.
    const float oneHopLon = 0.6285f;
    // With the factor 1.59 of the plain transcription, 0.6285 gives 0.9993, raised to 1, and
    // 0.6293 gives 1.0006.
    const float twoHopLon = 0.6293f;
    const PathEnds oneEnds{0.0f, 0.0f, 0.0f, oneHopLon};
    const PathEnds twoEnds{0.0f, 0.0f, 0.0f, twoHopLon};
    const PathGeometry one = pathGeometry(oneEnds, pathLengthRadians(oneEnds));
    const PathGeometry two = pathGeometry(twoEnds, pathLengthRadians(twoEnds));
    ASSERT_EQ(one.hops, 1.0f);
    // The bound is about 1.0002. Between 1 and that value the step is negative or so short that
    // the number of points need not be two, and the count checked below would not hold.
    ASSERT_GT(two.hops, 1.0f / (2.0f * 0.9999f - 1.0f));
    ASSERT_EQ(countControlPoints(one.hops), 1);
    ASSERT_EQ(countControlPoints(two.hops), 2);

    // 2.5 x 0.6285 is 1.571, a right angle, so the sine is 1 and the factor is 1 + 2.5.
    EXPECT_FLOAT_EQ(obliquityFactor(one.lengthRadians, 1.0f), 3.5f);
    // Here 2.5 x 0.6293 x 0.5 = 0.787, whose sine is 0.708; raised to 1.5 and times 2.5 this adds
    // 1.49.
    const double g = std::sin(2.5 * two.lengthRadians * 0.5);
    const double twoHopM = 1.0 + 2.5 * std::pow(g, 1.5);
    EXPECT_NEAR(obliquityFactor(two.lengthRadians, 0.5f), twoHopM, 1e-5);
    EXPECT_NEAR(twoHopM, 2.49, 0.01);

    // The sun, sunspot and latitude factors are almost equal for both paths and cancel in the
    // ratio, which leaves about 2.49 / 3.5 = 0.711 at each hour.
    for (float utc : {3.0f, 9.0f, 12.0f, 20.0f}) {
        const float oneMhz =
            predictFrequency(0.0f, 0.0f, 0.0f, oneHopLon, 80.0f, 150.0f, utc, "HPF");
        const float twoMhz =
            predictFrequency(0.0f, 0.0f, 0.0f, twoHopLon, 80.0f, 150.0f, utc, "HPF");
        EXPECT_NEAR(twoMhz / oneMhz, twoHopM / 3.5, 2e-3) << utc;
    }
}

TEST(Prediction, PolarNightGivesRootSixBeforeTheOtherFactors) {
    // Two points near the North Pole at the December solstice.
    const PathEnds ends{degrees(85.0f), 0.0f, degrees(85.0f), degrees(20.0f)};
    const PathGeometry path = pathGeometry(ends, pathLengthRadians(ends));
    ASSERT_EQ(countControlPoints(path.hops), 1);
    const std::optional<ControlPoint> point = controlPoint(path, 0.5f);
    ASSERT_TRUE(point.has_value());
    const float dayNumber = dateToDayNumber(12.0f, 21.0f);
    const std::optional<DayAtPoint> day = dayAtPoint(sunOfDay(dayNumber), *point);
    ASSERT_TRUE(day.has_value());
    ASSERT_TRUE(day->polarNight);
    EXPECT_EQ(ionisationLevel(*day, 12.0f), 0.0f);

    const double sunspot = 40.0;
    // For a path of about 0.0303 radians m is 1.052. With no daylight hours the day factor is 1 -
    // 0.1 x exp(-8), and a latitude beyond 45 degrees brings 0.8. Both ends are in the north, so
    // no hemisphere factor appears. Times 1.1 the result is about 2.63.
    const double m = 1.0 + 2.5 * std::pow(std::sin(2.5 * path.lengthRadians), 1.5);
    const double longDay = 1.0 - std::exp(-24.0 / 3.0) * 0.1;
    const double beyond45 = 0.8;
    const double expected = (sunspot / 250.0 + 1.0) * std::sqrt(6.0) * longDay * beyond45 * m;
    // With the sun never up, the hour must make no difference.
    for (float utc : {0.0f, 6.0f, 12.0f, 18.0f}) {
        EXPECT_NEAR(predictFrequency(ends.userLatRadians, ends.userLonRadians, ends.pointLatRadians,
                                     ends.pointLonRadians, static_cast<float>(sunspot), dayNumber,
                                     utc, "HPF"),
                    expected * 1.1, expected * 1e-5)
            << utc;
    }
}

TEST(Prediction, DaylightAtNoonGivesMoreThanDarknessAtMidnight) {
    // Along the equator from Greenwich to 40 degrees east at the March equinox.
    const PathEnds ends{0.0f, 0.0f, 0.0f, degrees(-40.0f)};
    const PathGeometry path = pathGeometry(ends, pathLengthRadians(ends));
    const float dayNumber = dateToDayNumber(3.0f, 21.0f);
    const SunOfDay sun = sunOfDay(dayNumber);
    const std::vector<float> fractions = controlPointFractions(path.hops);
    ASSERT_EQ(fractions.size(), 2u);
    // The prediction is a minimum over both points, so each must be in daylight at 12 and in
    // darkness at 0; otherwise one dark point could decide the noon figure.
    for (float f : fractions) {
        const std::optional<ControlPoint> point = controlPoint(path, f);
        ASSERT_TRUE(point.has_value());
        const std::optional<DayAtPoint> day = dayAtPoint(sun, *point);
        ASSERT_TRUE(day.has_value());
        ASSERT_FALSE(day->polarNight);
        ASSERT_TRUE(inDaylight(*day, 12.0f)) << f;
        ASSERT_FALSE(inDaylight(*day, 0.0f)) << f;
    }
    for (float sunspot : {0.0f, 100.0f}) {
        const float noon = predictFrequency(0.0f, 0.0f, 0.0f, ends.pointLonRadians, sunspot,
                                            dayNumber, 12.0f, "HPF");
        const float midnight = predictFrequency(0.0f, 0.0f, 0.0f, ends.pointLonRadians, sunspot,
                                                dayNumber, 0.0f, "HPF");
        EXPECT_GT(noon, midnight * 1.5f) << sunspot;
    }
}

TEST(Prediction, DaylightTestAtSunriseAndSunset) {
    DayAtPoint day{false, 12.0f, 6.0f, 18.0f, 0.5f, 1.0f};
    // The test is a strict "between" when sunset follows sunrise: at 6 the product (6 - 6) x (18 -
    // 6) is 0, which is not daylight.
    EXPECT_FALSE(inDaylight(day, 6.0f));
    EXPECT_TRUE(inDaylight(day, 12.0f));
    EXPECT_FALSE(inDaylight(day, 18.0f));
    EXPECT_FALSE(inDaylight(day, 0.0f));
    // Daylight spanning midnight UTC: the ends count as daylight.
    day.sunriseHours = 20.0f;
    day.sunsetHours = 8.0f;
    // Now the strict test is for darkness between 8 and 20, so a product of 0 at either end leaves
    // daylight.
    EXPECT_TRUE(inDaylight(day, 20.0f));
    EXPECT_TRUE(inDaylight(day, 8.0f));
    EXPECT_TRUE(inDaylight(day, 0.0f));
    EXPECT_FALSE(inDaylight(day, 12.0f));
}

TEST(Prediction, KindsScaleOneMinimum) {
    struct Case {
        float lat1, lon1, lat2, lon2, utc;
    };
    // Three of the four paths cross the equator, and -151.2 is a longitude east.
    const Case kCases[] = {{40.0f, 75.0f, 51.5f, 0.0f, 14.0f},
                           {40.0f, 75.0f, -33.9f, -151.2f, 3.0f},
                           {-2.0f, 0.0f, 10.0f, 5.0f, 12.0f},
                           {60.0f, -30.0f, -60.0f, 150.0f, 22.5f}};
    for (const Case& c : kCases) {
        const auto predict = [&](std::string_view kind) {
            return predictFrequency(degrees(c.lat1), degrees(c.lon1), degrees(c.lat2),
                                    degrees(c.lon2), 60.0f, 200.0f, c.utc, kind);
        };
        const float hpf = predict("HPF");
        // Dividing the HPF figure by 1.1 recovers the minimum, from which the other kinds are
        // worked out, within a rounding allowance relative to its size.
        const float minimum = hpf / 1.1f;
        EXPECT_NEAR(predict("MUF"), minimum * 1.1f * 0.87f, hpf * 1e-6f) << c.lat2;
        EXPECT_NEAR(predict("FOT"), minimum * 1.1f * 0.74f, hpf * 1e-6f) << c.lat2;
        EXPECT_LT(predict("FOT"), predict("MUF"));
        // The kind is matched whole and by case, so near misses get exactly the HPF figure.
        for (std::string_view other : {"", "muf", "MUF ", "FOTX", "XYZ"}) {
            EXPECT_EQ(predict(other), hpf) << "kind '" << other << "'";
        }
    }
    EXPECT_FLOAT_EQ(kindFrequency(50.0f, "HPF"), 55.0f);
    EXPECT_FLOAT_EQ(kindFrequency(50.0f, "MUF"), 47.85f);
    EXPECT_FLOAT_EQ(kindFrequency(50.0f, "FOT"), 40.7f);
}

TEST(Prediction, ControlPointSineReachingOneIsMovedTo095) {
    // Paths over the North Pole: the middle lies on the pole, where the
    // computed sine of its latitude comes out at 1 for some of them.
    int moved = 0;
    // The loop starts 0.00002 below pi and moves up one float at a time, about 2.4e-7 each, so the
    // 400 longitudes run through pi to about 7.5e-5 past it.
    float lon2 = pi - 2e-5f;
    for (int i = 0; i < 400; ++i, lon2 = std::nextafter(lon2, 4.0f)) {
        const PathEnds ends{degrees(80.0f), 0.0f, degrees(80.0f), lon2};
        const PathGeometry path = pathGeometry(ends, pathLengthRadians(ends));
        const std::optional<ControlPoint> point = controlPoint(path, 0.5f);
        ASSERT_TRUE(point.has_value());
        // A sine of 0.95 is a latitude of about 71.8 degrees, below the ends at 80, while an
        // unmoved middle lies close to the pole, so the latitude shows which case occurred.
        if (point->latRadians < degrees(80.0f)) {
            EXPECT_NEAR(point->sinLat, 0.95f, 1e-5f);
            ++moved;
        } else {
            EXPECT_GT(point->latRadians, degrees(89.0f));
        }
        EXPECT_TRUE(std::isfinite(predictFrequency(ends.userLatRadians, 0.0f, ends.pointLatRadians,
                                                   lon2, 50.0f, 100.0f, 12.0f, "HPF")));
    }
    // Without at least one moved point the branch above would go unchecked.
    EXPECT_GT(moved, 0);
}

TEST(Prediction, MapPointOnTheUserIsNeverPlotted) {
    struct Case {
        float lat, lon;
    };
    const Case kCases[] = {{rowToLatitude(124.0f), columnToLongitude(316.0f)},
                           {40.0f, 75.0f},
                           {0.0f, 0.0f},
                           {-89.0f, 179.0f},
                           {rowToLatitude(20.0f), columnToLongitude(12.0f)}};
    struct Kind {
        std::string_view name;
        float mhz;  // 100 times the kind factor times 1.1
    };
    // Even the lowest, 100 x 0.74 x 1.1 = 81.4, is above the 80 MHz limit of the map, so the
    // user's own cell stays unpainted for every kind.
    const Kind kKinds[] = {{"HPF", 110.0f}, {"MUF", 95.7f}, {"FOT", 81.4f}};
    for (const Case& c : kCases) {
        for (const Kind& kind : kKinds) {
            const float mhz = predictFrequency(degrees(c.lat), degrees(c.lon), degrees(c.lat),
                                               degrees(c.lon), 50.0f, 100.0f, 12.0f, kind.name);
            EXPECT_FLOAT_EQ(mhz, kind.mhz) << c.lat << " " << c.lon << " " << kind.name;
        }
    }
}

TEST(Prediction, WholeGridIsFiniteAndPositive) {
    struct Location {
        float lat, lon;
    };
    // The users include two cells of the grid itself, where the path has no length, and points at
    // or near the poles, where the cosine of the latitude is close to zero.
    const Location kUsers[] = {{40.0f, 75.0f},
                               {rowToLatitude(124.0f), columnToLongitude(316.0f)},
                               {rowToLatitude(20.0f), columnToLongitude(620.0f)},
                               {-33.9f, -151.2f},
                               {89.9f, 0.0f},
                               {-90.0f, 180.0f},
                               {64.8f, 147.7f}};
    const float kDays[] = {dateToDayNumber(1, 1), dateToDayNumber(3, 21), dateToDayNumber(6, 21),
                           dateToDayNumber(12, 31)};
    const float kTimes[] = {0.0f, 5.5f, 12.0f, 18.25f, 24.0f};
    const float kSunspots[] = {fluxToSunspot(65.0f), fluxToSunspot(150.0f), fluxToSunspot(999.0f)};
    const std::string_view kKinds[] = {"HPF", "MUF", "FOT"};
    // The loops make 7 x 4 x 5 x 3 x 3 settings of 741 cells each, 933,660 predictions, so
    // failures are counted and only the first ten are printed.
    int bad = 0;
    for (const Location& user : kUsers) {
        for (float day : kDays) {
            for (float utc : kTimes) {
                for (float sunspot : kSunspots) {
                    for (std::string_view kind : kKinds) {
                        for (int y = 20; y <= 164; y += 8) {
                            for (int x = 12; x <= 620; x += 16) {
                                const float lat = rowToLatitude(static_cast<float>(y));
                                const float lon = columnToLongitude(static_cast<float>(x));
                                const float mhz = predictFrequency(
                                    degrees(user.lat), degrees(user.lon), degrees(lat),
                                    degrees(lon), sunspot, day, utc, kind);
                                // isfinite rejects NaN, which the comparison with 0 would let
                                // through.
                                if (!std::isfinite(mhz) || mhz <= 0.0f) {
                                    if (++bad <= 10) {
                                        ADD_FAILURE()
                                            << "user " << user.lat << "," << user.lon << " cell "
                                            << x << "," << y << " day " << day << " utc " << utc
                                            << " R " << sunspot << " " << kind << ": " << mhz;
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(bad, 0);
}

}  // namespace
}  // namespace tarvel
