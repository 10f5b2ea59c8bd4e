// The model against the plain transcription, cell by cell over the whole grid:
// a table of locations, dates, hours, fluxes and kinds that reaches the poles
// and 0.1 degree from them, the antimeridian, both hemispheres, solstices and
// equinoxes, low and high flux and every kind. The transcription runs with the
// C library's functions, once in single precision and once in double. Each
// cell, from the scalar steps and from every lane path this processor has,
// lies within 0.002 MHz of one of the two readings and in its band for
// several sets of cutoffs: where a path is ill-conditioned (a user at or near
// a pole, a path along a meridian) the two readings themselves lie apart, and
// single-precision steps with other maths can fall outside both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/conversions.h"
#include "model/frame_prediction.h"
#include "model/prediction.h"
#include "tests/model/plain_transcription.h"

namespace tarvel {
namespace {

constexpr float kToleranceMhz = 0.002f;

struct Case {
    const char* what;
    oracle::GridCase grid;
};

std::vector<Case> cases() {
    // A user standing on a grid cell, so one path has no length.
    const float cellLat = oracle::gridLatitudeDegrees(8);
    const float cellLon = oracle::gridLongitudeDegrees(18);
    return {
        {"default, June noon", {40.0f, 75.0f, 6, 21, 12.0f, 150.0f, "HPF"}},
        {"default, December midnight", {40.0f, 75.0f, 12, 21, 0.0f, 65.0f, "MUF"}},
        {"default, March 24:00", {40.0f, 75.0f, 3, 21, 24.0f, 300.0f, "FOT"}},
        {"just over one hop", {42.4f, 71.1f, 6, 21, 15.5f, 150.0f, "MUF"}},
        {"North Pole, June", {90.0f, 0.0f, 6, 21, 6.0f, 200.0f, "HPF"}},
        {"North Pole, December", {90.0f, 0.0f, 12, 21, 18.0f, 65.0f, "FOT"}},
        {"near the North Pole", {89.9f, 120.0f, 3, 21, 12.0f, 150.0f, "MUF"}},
        {"South Pole, June", {-90.0f, 45.0f, 6, 21, 12.0f, 150.0f, "HPF"}},
        {"South Pole, December", {-90.0f, 45.0f, 12, 21, 3.0f, 999.0f, "MUF"}},
        {"near the South Pole", {-89.9f, -60.0f, 9, 23, 21.0f, 100.0f, "FOT"}},
        {"North Pole, March", {90.0f, -120.0f, 3, 21, 9.5f, 120.0f, "MUF"}},
        {"near the North Pole, June", {89.9f, -45.0f, 6, 21, 3.0f, 250.0f, "FOT"}},
        {"South Pole, March", {-90.0f, 170.0f, 3, 21, 17.25f, 80.0f, "HPF"}},
        {"near the South Pole, December", {-89.9f, 20.0f, 12, 21, 12.0f, 300.0f, "MUF"}},
        {"78 N, polar night", {78.2f, -15.6f, 12, 21, 12.0f, 80.0f, "HPF"}},
        {"78 S, polar night", {-77.8f, -166.7f, 6, 21, 0.0f, 150.0f, "MUF"}},
        {"65 N, 1 January", {64.8f, 147.7f, 1, 1, 20.0f, 70.0f, "FOT"}},
        {"antimeridian, west", {0.0f, 180.0f, 3, 21, 6.0f, 150.0f, "HPF"}},
        {"antimeridian, east", {0.0f, -180.0f, 9, 23, 18.0f, 250.0f, "MUF"}},
        {"just east of it, south", {-16.5f, -179.9f, 12, 31, 9.0f, 120.0f, "FOT"}},
        {"just west of it, north", {52.0f, 179.9f, 6, 21, 23.9f, 180.0f, "HPF"}},
        {"equator, March noon", {0.0f, 0.0f, 3, 21, 12.0f, 150.0f, "HPF"}},
        {"equator, September midnight", {0.0f, 0.0f, 9, 23, 0.0f, 65.0f, "FOT"}},
        {"34 S, June", {-33.9f, -151.2f, 6, 21, 3.0f, 150.0f, "MUF"}},
        {"36 N 140 E, highest flux", {35.7f, -139.7f, 12, 21, 12.0f, 999.0f, "HPF"}},
        {"23 S, March", {-22.9f, 43.2f, 3, 21, 17.25f, 150.0f, "FOT"}},
        {"34 S, September", {-33.9f, -18.4f, 9, 23, 5.5f, 220.0f, "HPF"}},
        {"on a grid cell", {cellLat, cellLon, 6, 21, 9.0f, 150.0f, "MUF"}},
        {"on the row at 2 S", {-2.0f, 0.0f, 6, 21, 12.0f, 150.0f, "FOT"}},
        {"kind in lower case", {40.0f, 75.0f, 6, 21, 12.0f, 150.0f, "muf"}},
        {"kind empty", {-45.0f, 170.0f, 1, 1, 0.0f, 65.0f, ""}},
        {"64 N, 31 December", {64.1f, 21.9f, 12, 31, 14.0f, 150.0f, "HPF"}},
        // Row 5, column 10 lies just under 1.0002 hops away: many control points.
        {"many control points", {65.10364f, 179.29383f, 6, 21, 12.0f, 150.0f, "HPF"}},
        {"60 N 100 E, midsummer evening", {60.0f, -100.0f, 6, 21, 20.0f, 999.0f, "FOT"}},
    };
}

// Low, middle and high cutoffs, as a user sets them.
const oracle::Cutoffs kCutoffSets[] = {
    {3.0f, 5.5f, 9.0f}, {7.0f, 14.0f, 21.0f}, {18.0f, 25.0f, 30.0f}};

struct Source {
    std::string name;
    FrameValues mhz;
    float worst = 0;  // from the nearer reading
    int mismatches = 0;
    int byDouble = 0;  // cells that pass by the double-precision reading alone
};

// Within the tolerance of a reading and in its band for every set of cutoffs.
bool agrees(float got, double reading) {
    const auto want = static_cast<float>(reading);
    if (!std::isfinite(got) || !(std::fabs(got - want) <= kToleranceMhz)) return false;
    for (const oracle::Cutoffs& cut : kCutoffSets)
        if (oracle::band(got, cut) != oracle::band(want, cut)) return false;
    return true;
}

TEST(OracleGrid, EveryCellAgreesWithThePlainTranscription) {
    oracle::Reached reached;
    std::vector<Source> sources;
    sources.push_back({"scalar steps", {}});
    for (FramePath path : framePathsHere())
        sources.push_back({std::string(framePathName(path)) + " frame", {}});

    for (const Case& c : cases()) {
        const oracle::GridCase& g = c.grid;
        const auto single = oracle::plainGrid(g, &reached);
        const auto inDouble = oracle::plainGridInDouble(g);
        const FrameRequest r =
            mapFrameRequest(g.userLatDegrees, g.userLonDegrees, fluxToSunspot(g.flux),
                            dateToDayNumber(static_cast<float>(g.month), static_cast<float>(g.day)),
                            g.utcHours, g.kind);
        for (int cell = 0; cell < kFrameCells; ++cell) {
            const auto i = static_cast<std::size_t>(cell);
            sources[0].mhz[i] = predictFrequency(
                r.userLatRadians, r.userLonRadians, r.rowLatRadians[i / kFrameColumns],
                r.columnLonRadians[i % kFrameColumns], r.sunspot, r.dayNumber, r.utcHours, r.kind);
        }
        const std::vector<FramePath> paths = framePathsHere();
        for (std::size_t p = 0; p < paths.size(); ++p)
            predictFrame(r, sources[p + 1].mhz, paths[p]);

        for (Source& s : sources) {
            for (std::size_t i = 0; i < single.size(); ++i) {
                const float got = s.mhz[i];
                ASSERT_TRUE(std::isfinite(single[i]) && std::isfinite(inDouble[i]))
                    << c.what << " cell " << i;
                const bool bySingle = agrees(got, single[i]);
                const bool byDouble = agrees(got, inDouble[i]);
                const double off =
                    std::min(std::fabs(double{got} - single[i]), std::fabs(got - inDouble[i]));
                if (std::isfinite(off)) s.worst = std::max(s.worst, static_cast<float>(off));
                if (byDouble && !bySingle) ++s.byDouble;
                if (!bySingle && !byDouble && ++s.mismatches <= 10)
                    ADD_FAILURE() << s.name << ", " << c.what << ", cell " << i / kFrameColumns
                                  << "," << i % kFrameColumns << ": " << got
                                  << " MHz, the transcription gives " << single[i]
                                  << " in single precision and " << inDouble[i] << " in double";
            }
        }
    }
    for (const Source& s : sources) {
        EXPECT_EQ(s.mismatches, 0) << s.name;
        RecordProperty(s.name + " worst MHz", std::to_string(s.worst));
        RecordProperty(s.name + " cells by the double reading", std::to_string(s.byDouble));
    }

    // The table reaches every branch of the steps that a grid cell can take.
    const std::pair<const char*, long> kBranches[] = {
        {"one hop", reached.oneHop},
        {"two control points", reached.twoPoints},
        {"just over one hop", reached.justOverOne},
        {"no path", reached.noPath},
        {"polar night", reached.polarNight},
        {"daylight", reached.daylight},
        {"daylight across midnight UTC", reached.daylightWraps},
        {"darkness", reached.darkness},
        {"many control points", reached.manyPoints},
        {"a latitude sine of 1 moved", reached.sineMoved},
        {"across the equator", reached.acrossEquator},
    };
    for (const auto& [what, count] : kBranches) EXPECT_GT(count, 0) << what;
}

}  // namespace
}  // namespace tarvel
