// The frame function against the scalar steps, on every lane path this
// processor has: every cell of a broad set of frames within 0.002 MHz, the
// geometry lanes' control points within their error estimates of the scalar
// steps', and the cells without control points exactly the scalar result; and
// the sun's lanes still within it with maths functions several ulps off.
#include "model/frame_prediction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "model/conversions.h"
#include "model/frame_geometry.h"
#include "model/frame_geometry_lanes.h"
#include "model/frame_lanes.h"
#include "model/plain_lane_ops.h"
#include "model/prediction.h"

namespace tarvel {
namespace {

// Holds the frame functions to the scalar steps, cell by cell. broadSet makes the requests,
// scalarFrame works out the reference values and close judges a pair by this tolerance. The first
// test runs predictFrame on each path the processor has; the second runs the lane steps directly
// on the deliberately inexact RoughOps. The geometry test catches the lanes' raw output in
// laneGeometry through recordLanes and compares bits. The last two tests each look at a single
// cell with a special path.
constexpr float kToleranceMhz = 0.002f;

// Cells are numbered row by row, so the quotient by the column count is the row and the remainder
// the column. With 39 columns, cell 330 is row 8, column 18.
float scalarCell(const FrameRequest& r, int cell) {
    const auto row = static_cast<std::size_t>(cell / kFrameColumns);
    const auto column = static_cast<std::size_t>(cell % kFrameColumns);
    return predictFrequency(r.userLatRadians, r.userLonRadians, r.rowLatRadians[row],
                            r.columnLonRadians[column], r.sunspot, r.dayNumber, r.utcHours, r.kind);
}

// Same value, or both not finite, or both within the tolerance.
bool close(float frame, float scalar) {
    if (!std::isfinite(scalar)) return !std::isfinite(frame);
    // An infinite or NaN frame value beside a finite scalar one fails here, since neither
    // difference compares as within the tolerance.
    return std::fabs(frame - scalar) <= kToleranceMhz;
}

// Gives every input of the prediction, with the location back in degrees, so a failing cell can be
// worked out again on its own.
std::string describe(FramePath path, const FrameRequest& r, int cell) {
    return std::string(framePathName(path)) + " user " +
           std::to_string(r.userLatRadians / degreesToRadians) + "," +
           std::to_string(r.userLonRadians / degreesToRadians) + " day " +
           std::to_string(r.dayNumber) + " utc " + std::to_string(r.utcHours) + " sunspot " +
           std::to_string(r.sunspot) + " " + std::string(r.kind) + " cell " + std::to_string(cell);
}

// Many locations including the poles, 5 dates, 8 hours, 3 fluxes, all three kinds.
std::vector<FrameRequest> broadSet() {
    struct Place {
        float lat, lon;
    };
    std::vector<Place> places;
    // 11 latitudes by 8 longitudes give 88 places; the five added below make 93, and so 93 x 5 x 8
    // = 3720 requests.
    for (float lat = -85.0f; lat <= 85.0f; lat += 17.0f)
        for (float lon = -170.0f; lon <= 180.0f; lon += 50.0f) places.push_back({lat, lon});
    // The poles, the equator at Greenwich, and a location on a grid cell.
    places.push_back({90.0f, 0.0f});
    places.push_back({-90.0f, 45.0f});
    places.push_back({0.0f, 0.0f});
    places.push_back({42.4f, 71.1f});
    places.push_back({rowToLatitude(84.0f), columnToLongitude(300.0f)});

    const float kDays[] = {dateToDayNumber(1, 1), dateToDayNumber(3, 21), dateToDayNumber(6, 21),
                           dateToDayNumber(9, 30), dateToDayNumber(12, 22)};
    const float kUtc[] = {0.0f, 3.0f, 5.5f, 12.0f, 17.25f, 20.0f, 23.9f, 24.0f};
    const float kFlux[] = {65.0f, 150.0f, 320.0f};
    const std::string_view kKinds[] = {"HPF", "MUF", "FOT"};
    std::vector<FrameRequest> set;
    // The place is the outermost loop, so its 40 requests follow one another. The geometry test
    // relies on this order to take one request for each place.
    for (const Place& place : places) {
        for (float day : kDays) {
            for (float utc : kUtc) {
                // The running count picks flux and kind, so all nine pairs turn up without two
                // more loops. Request 4 gets flux 150 (4 % 3 = 1) and MUF (4 / 3 = 1). As 8 hours
                // and 9 pairs share no factor, an hour meets a different pair on the next date.
                const auto n = set.size();
                set.push_back(mapFrameRequest(place.lat, place.lon, fluxToSunspot(kFlux[n % 3]),
                                              day, utc, kKinds[(n / 3) % 3]));
            }
        }
    }
    return set;
}

void scalarFrame(const FrameRequest& r, FrameValues& scalar) {
    for (int cell = 0; cell < kFrameCells; ++cell)
        scalar[static_cast<std::size_t>(cell)] = scalarCell(r, cell);
}

TEST(FramePrediction, EveryCellOfABroadSetMatchesTheScalarSteps) {
    const std::vector<FramePath> paths = framePathsHere();
    std::vector<float> worst(paths.size(), 0.0f);
    std::vector<int> mismatches(paths.size(), 0);
    FrameValues scalar{}, mhz{};
    for (const FrameRequest& r : broadSet()) {
        scalarFrame(r, scalar);
        for (std::size_t p = 0; p < paths.size(); ++p) {
            predictFrame(r, mhz, paths[p]);
            for (int cell = 0; cell < kFrameCells; ++cell) {
                const float frame = mhz[static_cast<std::size_t>(cell)];
                const float steps = scalar[static_cast<std::size_t>(cell)];
                // Values that are not finite are kept out of the worst difference, which they
                // would spoil; close still judges them.
                if (std::isfinite(steps) && std::isfinite(frame))
                    worst[p] = std::max(worst[p], std::fabs(frame - steps));
                // The count goes up at every mismatch, but only the first five on a path are
                // printed.
                if (!close(frame, steps) && ++mismatches[p] <= 5)
                    ADD_FAILURE() << describe(paths[p], r, cell) << ": " << frame
                                  << " MHz, the steps give " << steps;
            }
        }
    }
    for (std::size_t p = 0; p < paths.size(); ++p) {
        EXPECT_EQ(mismatches[p], 0) << framePathName(paths[p]);
        // The worst difference goes into the test report even when the test passes, which shows
        // how much of the tolerance is used up.
        RecordProperty(std::string(framePathName(paths[p])) + "_worst_mhz",
                       std::to_string(worst[p]));
    }
}

// Midnight UTC is one time whether it is written 0 or 24: every frame of the
// broad set's places, days, fluxes and kinds is the same bit for bit, on every
// path (so the map's time loop may bring a UTC of exactly 24 down to 0 or not).
TEST(FramePrediction, MidnightGivesTheSameFrameAtZeroAnd24Utc) {
    FrameValues atZero{}, at24{};
    int frames = 0;
    for (FrameRequest r : broadSet()) {
        if (r.utcHours != 0.0f) continue;
        for (FramePath path : framePathsHere()) {
            predictFrame(r, atZero, path);
            r.utcHours = 24.0f;
            predictFrame(r, at24, path);
            r.utcHours = 0.0f;
            int differing = 0;  // bit for bit, NaNs too
            for (std::size_t i = 0; i < atZero.size(); ++i)
                differing += std::bit_cast<std::uint32_t>(atZero[i]) !=
                             std::bit_cast<std::uint32_t>(at24[i]);
            EXPECT_EQ(differing, 0) << describe(path, r, 0);
            ++frames;
        }
    }
    EXPECT_GT(frames, 100);
}

// The C library's maths with each result moved by up to 8 ulps, one way or
// the other at random: a vector library far less exact than the ones used.
struct RoughOps : lanes::PlainOps {
    // The fixed seed makes the errors repeat from run to run, as long as the calls come in the
    // same order.
    static inline std::uint32_t state = 12345;

    static F rough(F v, int most = 8) {
        state = state * 1664525u + 1013904223u;
        // The remainder by 17 less 8 gives -8 to 8, zero included. The first call takes the state
        // to 87628868, which leaves 5, so that result moves down 3 ulps.
        const int ulps = static_cast<int>(state % static_cast<std::uint32_t>(2 * most + 1)) - most;
        for (int i = 0; i < std::abs(ulps); ++i)
            v = std::nextafter(v, ulps > 0 ? INFINITY : -INFINITY);
        return v;
    }
    // Hides the function of the same name in PlainOps. Sine and cosine are moved separately and
    // not clamped, so either can end slightly above 1 and their squares need not add up to 1.
    static void sincos(F x, F& s, F& c) {
        s = rough(std::sin(x));
        c = rough(std::cos(x));
    }
    static F atan(F x) { return rough(std::atan(x)); }
    static F exp(F x) { return rough(std::exp(x)); }
    static F log(F x) { return rough(std::log(x)); }
};

// How many cells the lanes kept (not sent back to the scalar steps) differ
// from the scalar steps; the first few are reported, counting from `earlier`.
int keptCellsOffTheSteps(const FrameRequest& r, const FrameGeometry& geometry,
                         const std::array<float, kLaneCells>& mhz,
                         const std::array<std::uint8_t, kLaneCells>& retry, int earlier) {
    FrameValues scalar{};
    scalarFrame(r, scalar);
    int off = 0;
    for (int cell = 0; cell < kFrameCells; ++cell) {
        const auto i = static_cast<std::size_t>(cell);
        // A flagged cell's lane value is not the final answer, so it is not judged.
        if (retry[i] != 0 || geometry.scalarOnly[i] != 0) continue;
        // With 3 reported earlier, the first two here are printed (3 + 2 = 5) and the third is
        // only counted.
        if (!close(mhz[i], scalar[i]) && earlier + ++off <= 5)
            ADD_FAILURE() << describe(FramePath::Plain, r, cell) << ": " << mhz[i]
                          << " MHz, the steps give " << scalar[i];
    }
    return off;
}

TEST(FramePrediction, CellsTheLanesKeepStayWithinTheToleranceWithRoughMaths) {
    FrameGeometry geometry;
    std::array<float, kLaneCells> mhz{};
    std::array<std::uint8_t, kLaneCells> retry{};
    int mismatches = 0;
    for (const FrameRequest& r : broadSet()) {
        // The geometry is kept from request to request and worked out again only when it does not
        // fit the new one.
        if (!geometryFits(geometry, r)) computeFrameGeometry(r, geometry);
        const FrameLaneInputs in = frameLaneInputs(geometry, r);
        // Calling the lanes directly, not through predictFrame, leaves their raw results and retry
        // flags to be looked at.
        lanes::FrameSteps<RoughOps>::run(in, mhz.data(), retry.data());
        mismatches += keptCellsOffTheSteps(r, geometry, mhz, retry, mismatches);
    }
    EXPECT_EQ(mismatches, 0);
}

// The lanes' own geometry, before the scalar steps fill in the cells they flag.
struct LaneGeometry {
    FrameGeometry geometry;
    std::array<std::uint8_t, kLaneCells> flags;
};
// Global because the lanes are passed as a plain function pointer, which can carry no state of its
// own. Each call of recordLanes overwrites it.
LaneGeometry laneGeometry;

// Taking the lanes as a template argument gives each one a wrapper with the signature
// computeFrameGeometry expects.
template <GeometryLanes lanes>
void recordLanes(const GeometryLaneInputs& in, FrameGeometry& geometry, std::uint8_t* flags) {
    lanes(in, geometry, flags);
    // The copy has to be taken here, before returning, because the caller then fills in the
    // flagged cells of this same geometry.
    laneGeometry.geometry = geometry;
    std::copy(flags, flags + kLaneCells, laneGeometry.flags.begin());
}

bool samePoint(const FramePoints& a, const FramePoints& b, std::size_t cell) {
    // Comparing bits tells 0 from -0 and lets identical NaNs match; comparing floats would do the
    // opposite.
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    return bits(a.lonRadians[cell]) == bits(b.lonRadians[cell]) &&
           bits(a.sinLat[cell]) == bits(b.sinLat[cell]) &&
           bits(a.cosLat[cell]) == bits(b.cosLat[cell]) &&
           bits(a.placeFactor[cell]) == bits(b.placeFactor[cell]);
}

// How far the lanes' point lies from the scalar steps', against its estimates:
// the worst of the transit's and the latitude sine's distance over its estimate.
float overEstimate(const FramePoints& lanes, const FramePoints& scalar, std::size_t cell) {
    float lonApart = std::fabs(lanes.lonRadians[cell] - scalar.lonRadians[cell]);
    lonApart = std::min(lonApart, std::fabs(lonApart - 2.0f * pi));
    const float transit = 3.82f * lonApart / lanes.transitErrorHours[cell];
    const float lat =
        std::fabs(lanes.sinLat[cell] - scalar.sinLat[cell]) / lanes.latErrorRadians[cell];
    return std::max(transit, lat);
}

TEST(FramePrediction, GeometryLanesStayWithinTheirErrorEstimates) {
    std::vector<std::pair<FramePath, GeometryLanes>> lanes;
#if defined(__x86_64__)
    for (FramePath path : framePathsHere()) {
        if (path == FramePath::Sse) lanes.emplace_back(path, recordLanes<frameGeometrySse>);
        if (path == FramePath::Avx2) lanes.emplace_back(path, recordLanes<frameGeometryAvx2>);
    }
#endif
    if (lanes.empty()) GTEST_SKIP() << "no geometry lanes on this processor";
    FrameGeometry scalar, merged;
    float lastLat = NAN, lastLon = NAN;
    for (const FrameRequest& r : broadSet()) {
        if (r.userLatRadians == lastLat && r.userLonRadians == lastLon) continue;
        lastLat = r.userLatRadians;
        lastLon = r.userLonRadians;
        computeFrameGeometry(r, scalar);
        for (const auto& [path, run] : lanes) {
            computeFrameGeometry(r, merged, run);
            int kept = 0, off = 0;
            for (std::size_t cell = 0; cell < kFrameCells; ++cell) {
                ASSERT_EQ(merged.scalarOnly[cell], scalar.scalarOnly[cell]);
                if (scalar.scalarOnly[cell] != 0) continue;
                const bool lanesKept = laneGeometry.flags[cell] == 0;
                // Only the lanes' own points carry error estimates.
                EXPECT_EQ(merged.points[0].transitErrorHours[cell] != 0.0f, lanesKept);
                kept += lanesKept ? 1 : 0;
                for (std::size_t p = 0; p < 2; ++p) {
                    if (!lanesKept) {
                        // The flagged cells have the scalar steps' points.
                        EXPECT_TRUE(samePoint(merged.points[p], scalar.points[p], cell));
                        continue;
                    }
                    const float over =
                        overEstimate(laneGeometry.geometry.points[p], scalar.points[p], cell);
                    if (!(over <= 1.0f) && ++off <= 3)
                        ADD_FAILURE() << describe(path, r, static_cast<int>(cell)) << " point " << p
                                      << ": " << over << " times its error estimate";
                }
            }
            EXPECT_EQ(off, 0) << describe(path, r, 0);
            // Away from the poles only hop counts near 1, paths over a pole and
            // zero divisors go back to the scalar steps; a user at or near a
            // pole has every path along a meridian.
            if (std::fabs(r.userLatRadians) < 70.0f * degreesToRadians) {
                EXPECT_GT(kept, kFrameCells * 9 / 10) << describe(path, r, 0);
            }
            if (std::fabs(r.userLatRadians) > 89.0f * degreesToRadians) {
                EXPECT_LT(kept, kFrameCells / 10) << describe(path, r, 0);
            }
        }
    }
}

TEST(FramePrediction, CellsWithoutControlPointsGiveTheScalarResultExactly) {
    // The user on a grid cell: no path, so no control point.
    const float userLat = rowToLatitude(84.0f), userLon = columnToLongitude(300.0f);
    // 20 + 8 x 8 = 84 and 12 + 18 x 16 = 300, so the user's row and column positions are those of
    // row 8, column 18.
    const int cell = 8 * 39 + 18;
    for (FramePath path : framePathsHere()) {
        for (float utc : {0.0f, 9.0f, 15.5f}) {
            const FrameRequest r = mapFrameRequest(userLat, userLon, fluxToSunspot(150.0f),
                                                   dateToDayNumber(6, 21), utc, "MUF");
            FrameValues mhz{};
            predictFrame(r, mhz, path);
            // No tolerance here, and since NaN is not equal to itself, the scalar result must also
            // be a number.
            EXPECT_EQ(mhz[static_cast<std::size_t>(cell)], scalarCell(r, cell))
                << describe(path, r, cell);
        }
    }
}

TEST(FramePrediction, APathJustOverOneHopGetsItsMidPathForecast) {
    // From 42.4 N 71.1 W the cell at row 3, column 16 lies just over one hop.
    const int cell = 3 * 39 + 16;
    for (FramePath path : framePathsHere()) {
        const FrameRequest r = mapFrameRequest(42.4f, 71.1f, fluxToSunspot(150.0f),
                                               dateToDayNumber(6, 21), 15.5f, "MUF");
        FrameValues mhz{};
        predictFrame(r, mhz, path);
        const float steps = scalarCell(r, cell);
        // Checked separately because the comparison below would also pass if both sides had missed
        // their sample and kept the same starting value.
        EXPECT_LT(steps, 80.0f);
        EXPECT_NEAR(mhz[static_cast<std::size_t>(cell)], steps, kToleranceMhz)
            << describe(path, r, cell);
    }
}

}  // namespace
}  // namespace tarvel
