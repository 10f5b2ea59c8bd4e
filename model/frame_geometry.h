// What a map frame's cells share whatever the time: each path's control
// points and the factors that depend only on where they lie. A movie from
// one location computes it once.
#pragma once

#include <array>
#include <cstdint>

#include "model/frame_prediction.h"

namespace tarvel {

// Cells padded to a whole number of the widest lanes: four vectors of eight.
inline constexpr int kLaneCells = 768;

// One control point of each cell's path; a one-point path has it twice.
struct FramePoints {
    std::array<float, kLaneCells> lonRadians;
    std::array<float, kLaneCells> sinLat, cosLat;
    // hemispheres x high-latitude factor x obliquity: the critical frequency's
    // factors that do not depend on the sun.
    std::array<float, kLaneCells> placeFactor;
    // How far the lanes' maths could have moved the point's meridian transit
    // from the scalar steps' (0 for a point they worked out).
    std::array<float, kLaneCells> transitErrorHours;
    // ... and its latitude, in radians.
    std::array<float, kLaneCells> latErrorRadians;
};

struct FrameGeometry {
    float userLatRadians = 0, userLonRadians = 0;
    std::array<float, kFrameRows> rowLatRadians{};
    std::array<float, kFrameColumns> columnLonRadians{};
    std::array<FramePoints, 2> points;
    // 1 where the path has no such points (the user on the cell, a control
    // point on a pole, the loop not giving one or two points): the scalar steps
    // compute it.
    std::array<std::uint8_t, kLaneCells> scalarOnly;
};

// With the scalar steps throughout.
void computeFrameGeometry(const FrameRequest& request, FrameGeometry& geometry);
// In the lanes of `path`; the cells whose branches the lanes do not take, or
// whose geometry the lanes' maths could move too far, with the scalar steps.
void computeFrameGeometry(const FrameRequest& request, FrameGeometry& geometry, FramePath path);

// True when `geometry` was computed for the request's location and grid.
bool geometryFits(const FrameGeometry& geometry, const FrameRequest& request);

}  // namespace tarvel
