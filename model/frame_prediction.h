// The prediction of a whole map frame: the 19 x 39 grid cells from one user's
// location at one time, computed together. The control points of the paths
// are worked out once for a location in SIMD lanes, exactly as the scalar
// steps place them (and kept, per thread, while it stays); the sun's part runs
// in SIMD lanes too (8 with AVX2, 4 with SSE, 1 on the plain path, two or four
// vectors at a time), chosen for the processor at run time. A cell without
// such control points, or a lane at the edge of a branch or meeting a zero
// divisor, takes predictFrequency instead.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace tarvel {

inline constexpr int kFrameRows = 19;
inline constexpr int kFrameColumns = 39;
inline constexpr int kFrameCells = kFrameRows * kFrameColumns;
// Where the cells lie on the 640 x 200 frame: the first row and column, in pixels, and their steps.
inline constexpr int kFrameFirstRow = 20, kFrameRowStep = 8;
inline constexpr int kFrameFirstColumn = 12, kFrameColumnStep = 16;

// Cells row by row, north to south, each row west to east.
using FrameValues = std::array<float, kFrameCells>;

struct FrameRequest {
    float userLatRadians = 0, userLonRadians = 0;
    std::array<float, kFrameRows> rowLatRadians{};
    std::array<float, kFrameColumns> columnLonRadians{};
    float sunspot = 0, dayNumber = 0, utcHours = 0;
    std::string_view kind;
};

// The map's grid: rows 20 to 164 by 8 and columns 12 to 620 by 16 of the
// 640 x 200 frame, in radians as the generator converts them.
FrameRequest mapFrameRequest(float userLatDegrees, float userLonDegrees, float sunspot,
                             float dayNumber, float utcHours, std::string_view kind);

enum class FramePath { Plain, Sse, Avx2 };

// The paths this processor can run, the plain one first; the best one.
std::vector<FramePath> framePathsHere();
FramePath bestFramePath();
std::string_view framePathName(FramePath path);

// Each cell within 0.002 MHz of predictFrequency for the same path. Gives the
// number of cells the scalar steps computed.
int predictFrame(const FrameRequest& request, FrameValues& mhz);
int predictFrame(const FrameRequest& request, FrameValues& mhz, FramePath path);

// Works out, on this thread, the geometry of the map grid from a location
// (degrees), so that the first frame from it costs what later ones do.
void prepareMapGeometry(float userLatDegrees, float userLonDegrees);

}  // namespace tarvel
