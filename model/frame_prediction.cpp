// A map frame's cells: the geometry of the location's paths (kept while the
// location stays), the sun of the frame in lanes, and the cells the lanes give
// back, or do not own, through predictFrequency.
#include "model/frame_prediction.h"

#include <cmath>
#include <cstdint>

#include "model/conversions.h"
#include "model/frame_geometry.h"
#include "model/frame_lanes.h"
#include "model/prediction.h"
#include "model/prediction_steps.h"

namespace tarvel {
namespace {

// The lanes and the scalar steps must use one value of pi, or their cells would drift apart.
static_assert(lanes::kPi == pi);
// The 741 cells need lane buffers of at least 768, the next multiple of 32, so steps of up to 32
// lanes end without a remainder.
static_assert(kLaneCells >= kFrameCells && kLaneCells % 32 == 0);

// The AVX2 lane file is built for FMA too.
bool hasAvx2() {
#if defined(TARVEL_X86_LANES)
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

}  // namespace

FrameRequest mapFrameRequest(float userLatDegrees, float userLonDegrees, float sunspot,
                             float dayNumber, float utcHours, std::string_view kind) {
    FrameRequest request;
    request.userLatRadians = userLatDegrees * degreesToRadians;
    request.userLonRadians = userLonDegrees * degreesToRadians;
    for (int i = 0; i < kFrameRows; ++i)
        request.rowLatRadians[static_cast<std::size_t>(i)] =
            rowToLatitude(static_cast<float>(kFrameFirstRow + i * kFrameRowStep)) *
            degreesToRadians;
    for (int j = 0; j < kFrameColumns; ++j)
        request.columnLonRadians[static_cast<std::size_t>(j)] =
            columnToLongitude(static_cast<float>(kFrameFirstColumn + j * kFrameColumnStep)) *
            degreesToRadians;
    request.sunspot = sunspot;
    request.dayNumber = dayNumber;
    request.utcHours = utcHours;
    // Only a view is kept: the kind's text must outlive the request.
    request.kind = kind;
    return request;
}

// The paths go in from narrowest to widest, because bestFramePath takes the last entry. A new path
// has to keep that order.
std::vector<FramePath> framePathsHere() {
    std::vector<FramePath> paths{FramePath::Plain};
#if defined(TARVEL_X86_LANES)
    paths.push_back(FramePath::Sse);
    if (hasAvx2()) paths.push_back(FramePath::Avx2);
#endif
    return paths;
}

FramePath bestFramePath() {
    static const FramePath best = framePathsHere().back();
    return best;
}

std::string_view framePathName(FramePath path) {
    switch (path) {
        case FramePath::Avx2:
            return "AVX2";
        case FramePath::Sse:
            return "SSE";
        case FramePath::Plain:
            break;
    }
    return "plain";
}

// The result borrows geometry.points, so the geometry must stay alive and unchanged while the
// lanes run. The sunspot factor is the one controlPointFrequency applies, for example 1.4 for a
// sunspot number of 100.
FrameLaneInputs frameLaneInputs(const FrameGeometry& geometry, const FrameRequest& request) {
    const SunOfDay sun = sunOfDay(request.dayNumber);
    return {geometry.points.data(),  sun.sinNegDeclination,           sun.cosNegDeclination,
            sun.transitTermHours,    request.sunspot / 250.0f + 1.0f, request.utcHours,
            kindFactor(request.kind)};
}

int predictFrame(const FrameRequest& request, FrameValues& mhz) {
    return predictFrame(request, mhz, bestFramePath());
}

namespace {

// The geometry of the last location asked for on this thread: a movie's
// frames share it.
struct KeptGeometry {
    FrameGeometry geometry;
    FramePath path = FramePath::Plain;
    // Stays false until the thread's first request, so an empty geometry is not compared with one.
    bool computed = false;
};

// Gives a reference to this thread's single kept geometry, which the next call for another
// location or path overwrites. The path is compared too, so one path's frames do not use control
// points placed by another.
const FrameGeometry& geometryFor(const FrameRequest& request, FramePath path) {
    thread_local KeptGeometry kept;
    if (!kept.computed || kept.path != path || !geometryFits(kept.geometry, request)) {
        computeFrameGeometry(request, kept.geometry, path);
        kept.path = path;
        kept.computed = true;
    }
    return kept.geometry;
}

// The path must be one this processor can run, as nothing is checked here. Where the x86 lanes are
// not built, every path falls to the plain one.
void runLanes(const FrameLaneInputs& in, FramePath path, float* mhz, std::uint8_t* retry) {
    switch (path) {
#if defined(TARVEL_X86_LANES)
        case FramePath::Avx2:
            return frameLanesAvx2(in, mhz, retry);
        case FramePath::Sse:
            return frameLanesSse(in, mhz, retry);
#endif
        default:
            return frameLanesPlain(in, mhz, retry);
    }
}

}  // namespace

// Only the location matters; the other arguments just fill the request. The geometry is kept for
// the calling thread and the best path, so frames predicted on another thread or path gain nothing
// from it.
void prepareMapGeometry(float userLatDegrees, float userLonDegrees) {
    geometryFor(mapFrameRequest(userLatDegrees, userLonDegrees, 0.0f, 1.0f, 0.0f, "HPF"),
                bestFramePath());
}

int predictFrame(const FrameRequest& request, FrameValues& mhz, FramePath path) {
    const FrameGeometry& geometry = geometryFor(request, path);
    std::array<float, kLaneCells> lanesMhz;
    std::array<std::uint8_t, kLaneCells> retry;
    runLanes(frameLaneInputs(geometry, request), path, lanesMhz.data(), retry.data());

    int scalarCells = 0;
    for (std::size_t cell = 0; cell < kFrameCells; ++cell) {
        // The lanes flag retry for this frame's sun, while scalarOnly belongs to the location's
        // geometry. Either one means that the lane value must not be used.
        if (retry[cell] != 0 || geometry.scalarOnly[cell] != 0) {
            // The cell index splits into row and column: cell 100 is row 2, column 22, as 100 = 2
            // * 39 + 22.
            mhz[cell] =
                predictFrequency(request.userLatRadians, request.userLonRadians,
                                 request.rowLatRadians[cell / kFrameColumns],
                                 request.columnLonRadians[cell % kFrameColumns], request.sunspot,
                                 request.dayNumber, request.utcHours, request.kind);
            ++scalarCells;
        } else {
            mhz[cell] = lanesMhz[cell];
        }
    }
    return scalarCells;
}

}  // namespace tarvel
