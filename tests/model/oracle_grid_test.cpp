// The model against the plain transcription, cell by cell over the whole grid:
// a table of locations, dates, hours, fluxes and kinds that reaches the poles,
// the antimeridian, both hemispheres, solstices and equinoxes, low and high
// flux and every kind. Each cell, from the scalar steps and from every lane
// path this processor has, lies within 0.002 MHz of the transcription and in
// the same band for several sets of cutoffs. The transcription works out the
// geometry with the model's maths functions: where a path is ill-conditioned
// (a user at a pole, a path along a meridian) a different library's last bit
// moves a cell by more than that, whoever's steps run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/conversions.h"
#include "model/frame_prediction.h"
#include "model/geometry_maths.h"
#include "model/prediction.h"
#include "tests/model/plain_transcription.h"

namespace tarvel {
namespace {

constexpr float kToleranceMhz = 0.002f;

const oracle::GeometryMaths kModelMaths{[](float x) { return geometrySinCos(x).sin; },
                                        [](float x) { return geometrySinCos(x).cos; },
                                        geometryAtan};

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
    float worst = 0;
    int mismatches = 0;
};

TEST(OracleGrid, EveryCellAgreesWithThePlainTranscription) {
    oracle::Reached reached;
    std::vector<Source> sources;
    sources.push_back({"scalar steps", {}});
    for (FramePath path : framePathsHere())
        sources.push_back({std::string(framePathName(path)) + " frame", {}});

    for (const Case& c : cases()) {
        const oracle::GridCase& g = c.grid;
        const auto expected = oracle::plainGrid(g, &reached, &kModelMaths);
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
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const float want = expected[i], got = s.mhz[i];
                ASSERT_TRUE(std::isfinite(want)) << c.what << " cell " << i;
                const float off = std::fabs(got - want);
                bool same = std::isfinite(got) && off <= kToleranceMhz;
                for (const oracle::Cutoffs& cut : kCutoffSets)
                    same = same && oracle::band(got, cut) == oracle::band(want, cut);
                if (std::isfinite(off)) s.worst = std::max(s.worst, off);
                if (!same && ++s.mismatches <= 10)
                    ADD_FAILURE() << s.name << ", " << c.what << ", cell " << i / kFrameColumns
                                  << "," << i % kFrameColumns << ": " << got
                                  << " MHz, the transcription gives " << want;
            }
        }
    }
    for (const Source& s : sources) {
        EXPECT_EQ(s.mismatches, 0) << s.name;
        RecordProperty(s.name + " worst MHz", std::to_string(s.worst));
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
