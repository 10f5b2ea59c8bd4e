// The now-cast fit on measurements made from the model itself at a known flux.
#include "solar/nowcast_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/conversions.h"
#include "tests/support/file_bytes.h"

namespace tarvel::solar {
namespace {

const IssueTime kNoon{{2025, 1, 6}, 12, 0};

// `count` stations spread over the world, each measuring the model's MUF at
// `flux` with gaussian noise of `noise` MHz.
StationList synthetic(int count, float flux, double noise, unsigned seed = 41) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> error(0, noise);
    StationList out;
    for (int i = 0; i < count; ++i) {
        StationMeasurement m;
        m.code = "S" + std::to_string(100 + i);
        m.name = m.code;
        m.latitude = -55 + std::fmod(i * 37.0, 120.0);
        m.longitude = -180 + std::fmod(i * 83.0, 360.0);
        m.time = {kNoon.date, 12, (i * 7) % 60};
        m.confidence = 60 + (i * 13) % 41;
        m.mufd = modelMuf3000(m.latitude, m.longitude, m.time, fluxToSunspot(flux)) + error(rng);
        out.push_back(m);
    }
    return out;
}

TEST(NowcastFit, GivesTheFluxOfMeasurementsMadeFromTheModelBack) {
    for (float flux : {90.0f, 150.0f, 210.0f}) {
        StationList hour = synthetic(24, flux, 0.3);
        // Two stations far off: one reads 8 MHz high, one 6 low.
        *hour[3].mufd += 8;
        *hour[11].mufd -= 6;
        FitAnswer a = fitNowcast(hour, kNoon, 120);
        ASSERT_TRUE(a.fit) << a.refusal;
        EXPECT_NEAR(a.fit->flux, flux, 0.02 * flux) << "at flux " << flux;
        EXPECT_NEAR(sunspotToFlux(a.fit->sunspot), a.fit->flux, 1e-3);
        EXPECT_LT(a.fit->rmsAfter, a.fit->rmsBefore);
        // The two far-off stations keep their residuals; the rest lie near zero.
        EXPECT_NEAR(*hour[3].mufd - a.fit->residuals[3].modelAfter, 8, 1.0);
        EXPECT_NEAR(*hour[11].mufd - a.fit->residuals[11].modelAfter, -6, 1.0);
        // A far-off reading beyond what the model gives at any flux is left out.
        EXPECT_GE(a.fit->stations, 22);
        for (const StationResidual& r : a.fit->residuals)
            EXPECT_TRUE(r.used ||
                        r.skipped.find("outside what the model gives") != std::string::npos)
                << r.skipped;
    }
}

TEST(NowcastFit, AStationAtNoConfidenceChangesNothing) {
    StationList hour = synthetic(12, 150, 0.3);
    FitAnswer before = fitNowcast(hour, kNoon, 150);
    ASSERT_TRUE(before.fit);
    StationMeasurement wild = hour[0];
    wild.code = "ZERO1";
    wild.mufd = 40;
    wild.confidence = 0;
    hour.push_back(wild);
    FitAnswer after = fitNowcast(hour, kNoon, 150);
    ASSERT_TRUE(after.fit);
    EXPECT_EQ(after.fit->flux, before.fit->flux);
    EXPECT_EQ(after.fit->rmsAfter, before.fit->rmsAfter);
    EXPECT_EQ(after.fit->stations, 12);
    EXPECT_FALSE(after.fit->residuals.back().used);
    EXPECT_EQ(after.fit->residuals.back().skipped, "confidence 0, below 50");
    // Below the threshold given, and unknown, alike.
    hour.back().confidence = 79;
    EXPECT_EQ(fitNowcast(hour, kNoon, 150, 80).fit->residuals.back().skipped,
              "confidence 79, below 80");
    hour.back().confidence = -1;
    EXPECT_EQ(fitNowcast(hour, kNoon, 150).fit->residuals.back().skipped, "confidence unknown");
}

TEST(NowcastFit, ValuesTheModelCannotGiveAreLeftOut) {
    StationList hour = synthetic(6, 150, 0.0);
    *hour[2].mufd = 95;  // far above the model at any flux it takes
    FitAnswer a = fitNowcast(hour, kNoon, 150);
    ASSERT_TRUE(a.fit);
    EXPECT_FALSE(a.fit->residuals[2].used);
    EXPECT_TRUE(a.fit->residuals[2].skipped.starts_with("MUF(3000)F2 95.0 MHz is outside"))
        << a.fit->residuals[2].skipped;
    EXPECT_NEAR(a.fit->flux, 150, 1.0);
    for (StationMeasurement& m : hour) m.confidence = 10;
    FitAnswer none = fitNowcast(hour, kNoon, 150);
    EXPECT_FALSE(none.fit);
    EXPECT_EQ(none.refusal,
              "no station of 2025-01-06 12:00 UTC with a confidence of at least 50 and a "
              "MUF(3000)F2 the model can give");
}

TEST(NowcastFit, TheHourIsTheLatestAndEachStationsLastMeasurementInIt) {
    StationList all = synthetic(3, 150, 0);
    StationMeasurement late = all[0];
    late.time = {kNoon.date, 12, 50};
    late.mufd = 20;
    all.push_back(late);
    StationMeasurement earlier = all[1];
    earlier.time = {kNoon.date, 11, 59};
    all.push_back(earlier);
    auto hour = latestHour(all);
    ASSERT_TRUE(hour);
    EXPECT_EQ(isoTime(*hour), "2025-01-06T12:00Z");
    StationList of = measurementsOfHour(all, *hour);
    ASSERT_EQ(of.size(), 3u);
    EXPECT_EQ(*of[0].mufd, 20);  // the later of S100's two
    EXPECT_EQ(measurementsOfHour(all, {kNoon.date, 11, 0}).size(), 1u);
}

TEST(NowcastFit, TheModelsMufOfAPathCentredOnTheStation) {
    // The mid-path control point of a one-hop path is the station: the MUF
    // grows with the sunspot number as the model's factor (1 + R / 250).
    const float at0 = modelMuf3000(41.9, 12.5, kNoon, 0);
    const float at100 = modelMuf3000(41.9, 12.5, kNoon, 100);
    EXPECT_NEAR(at100 / at0, 1.4, 1e-3);
    EXPECT_GT(at0, 5);
    EXPECT_LT(at100, 60);
}

TEST(NowcastFit, LeavingEachStationOutScoresTheFitAgainstTheFluxesGiven) {
    StationList hour = synthetic(20, 170, 0.3);
    auto v = validateNowcast(hour, 120, 200.0f);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->stations, 20);
    EXPECT_LT(v->fit, 0.5);
    EXPECT_GT(v->given, 1.0);
    ASSERT_TRUE(v->today);
    EXPECT_GT(*v->today, 0.5);
    EXPECT_LT(v->fit, *v->today);
    // One station alone has no others to fit.
    EXPECT_FALSE(validateNowcast(StationList{hour[0]}, 120, std::nullopt));
}

}  // namespace
}  // namespace tarvel::solar
