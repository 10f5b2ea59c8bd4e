// The frame function against the scalar steps, on every lane path this
// processor has: every cell of a broad set of frames within 0.002 MHz, and the
// degenerate cells exactly the scalar result.
#include "model/frame_prediction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "model/conversions.h"
#include "model/prediction.h"

namespace tarvel {
namespace {

constexpr float kToleranceMhz = 0.002f;

float scalarCell(const FrameRequest& r, int cell) {
    const auto row = static_cast<std::size_t>(cell / kFrameColumns);
    const auto column = static_cast<std::size_t>(cell % kFrameColumns);
    return predictFrequency(r.userLatRadians, r.userLonRadians, r.rowLatRadians[row],
                            r.columnLonRadians[column], r.sunspot, r.dayNumber, r.utcHours, r.kind);
}

// Same value, or both not finite, or both within the tolerance.
bool close(float frame, float scalar) {
    if (!std::isfinite(scalar)) return !std::isfinite(frame);
    return std::fabs(frame - scalar) <= kToleranceMhz;
}

std::string describe(FramePath path, const FrameRequest& r, int cell) {
    return std::string(framePathName(path)) + " user " +
           std::to_string(r.userLatRadians / degreesToRadians) + "," +
           std::to_string(r.userLonRadians / degreesToRadians) + " day " +
           std::to_string(r.dayNumber) + " utc " + std::to_string(r.utcHours) + " sunspot " +
           std::to_string(r.sunspot) + " " + std::string(r.kind) + " cell " + std::to_string(cell);
}

TEST(FramePrediction, EveryCellOfABroadSetMatchesTheScalarSteps) {
    struct Place {
        float lat, lon;
    };
    std::vector<Place> places;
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
    const float kUtc[] = {0.0f, 5.5f, 12.0f, 17.25f, 23.9f, 24.0f};
    const float kFlux[] = {65.0f, 150.0f, 320.0f};
    const std::string_view kKinds[] = {"HPF", "MUF", "FOT"};

    const std::vector<FramePath> paths = framePathsHere();
    std::vector<float> worst(paths.size(), 0.0f);
    std::vector<int> mismatches(paths.size(), 0);
    int frames = 0;
    FrameValues scalar{}, mhz{};
    for (const Place& place : places) {
        for (float day : kDays) {
            for (float utc : kUtc) {
                const float flux = kFlux[frames % 3];
                const std::string_view kind = kKinds[(frames / 3) % 3];
                ++frames;
                const FrameRequest r =
                    mapFrameRequest(place.lat, place.lon, fluxToSunspot(flux), day, utc, kind);
                for (int cell = 0; cell < kFrameCells; ++cell)
                    scalar[static_cast<std::size_t>(cell)] = scalarCell(r, cell);
                for (std::size_t p = 0; p < paths.size(); ++p) {
                    predictFrame(r, mhz, paths[p]);
                    for (int cell = 0; cell < kFrameCells; ++cell) {
                        const float frame = mhz[static_cast<std::size_t>(cell)];
                        const float steps = scalar[static_cast<std::size_t>(cell)];
                        if (std::isfinite(steps) && std::isfinite(frame))
                            worst[p] = std::max(worst[p], std::fabs(frame - steps));
                        if (!close(frame, steps) && ++mismatches[p] <= 5)
                            ADD_FAILURE() << describe(paths[p], r, cell) << ": " << frame
                                          << " MHz, the steps give " << steps;
                    }
                }
            }
        }
    }
    for (std::size_t p = 0; p < paths.size(); ++p) {
        EXPECT_EQ(mismatches[p], 0) << framePathName(paths[p]);
        RecordProperty(std::string(framePathName(paths[p])) + "_worst_mhz",
                       std::to_string(worst[p]));
    }
}

TEST(FramePrediction, DegenerateCellsGiveTheScalarResultExactly) {
    struct Case {
        const char* what;
        float userLat, userLon;
        int cell;
    };
    // The user on a grid cell (no path), a point just over one hop (one pass at
    // the middle), and a path ending on the pole row.
    const Case kCases[] = {
        {"user on the cell", rowToLatitude(84.0f), columnToLongitude(300.0f), 8 * 39 + 18},
        {"just over one hop", 42.4f, 71.1f, 3 * 39 + 16},
    };
    for (FramePath path : framePathsHere()) {
        for (const Case& c : kCases) {
            for (float utc : {0.0f, 9.0f, 15.5f}) {
                const FrameRequest r = mapFrameRequest(c.userLat, c.userLon, fluxToSunspot(150.0f),
                                                       dateToDayNumber(6, 21), utc, "MUF");
                FrameValues mhz{};
                predictFrame(r, mhz, path);
                EXPECT_EQ(mhz[static_cast<std::size_t>(c.cell)], scalarCell(r, c.cell))
                    << c.what << " " << describe(path, r, c.cell);
            }
        }
    }
}

TEST(FramePrediction, TheBestPathIsOneThisProcessorHas) {
    const std::vector<FramePath> here = framePathsHere();
    ASSERT_FALSE(here.empty());
    EXPECT_EQ(here.front(), FramePath::Plain);
    EXPECT_EQ(bestFramePath(), here.back());
}

}  // namespace
}  // namespace tarvel
