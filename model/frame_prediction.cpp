// A map frame's cells: the terms the frame, each row and each column share are
// computed once with the scalar steps' own functions, laid out cell by cell for
// the lanes, and the cells the lanes give back go to predictFrequency.
#include "model/frame_prediction.h"

#include <cmath>
#include <cstdint>

#include "model/conversions.h"
#include "model/frame_lanes.h"
#include "model/prediction.h"
#include "model/prediction_steps.h"

namespace tarvel {
namespace {

static_assert(lanes::kPi == pi && lanes::kHalfPi == halfPi && lanes::kTwoPi == twoPi);
static_assert(kLaneCells >= kFrameCells && kLaneCells % 8 == 0);

float sgn(float x) {
    if (x > 0.0f) return 1.0f;
    if (x < 0.0f) return -1.0f;
    return 0.0f;
}

float kindFactor(std::string_view kind) {
    if (kind == "MUF") return 0.87f;
    if (kind == "FOT") return 0.74f;
    return 1.0f;
}

bool hasAvx2() {
#if defined(TARVEL_X86_LANES)
    return __builtin_cpu_supports("avx2");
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
    request.kind = kind;
    return request;
}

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

int predictFrame(const FrameRequest& request, FrameValues& mhz) {
    return predictFrame(request, mhz, bestFramePath());
}

int predictFrame(const FrameRequest& request, FrameValues& mhz, FramePath path) {
    const float userLat = request.userLatRadians;
    const float userLon = request.userLonRadians;
    const SunOfDay sun = sunOfDay(request.dayNumber);

    std::array<float, kLaneCells> sinP, cosP, lonP, cosLonDifference, towards, hemispheres;
    std::array<float, kLaneCells> lanesMhz;
    std::array<std::uint8_t, kLaneCells> retry;
    const float userLatSign = sgn(userLat);
    std::array<float, kFrameColumns> columnCos, columnTowards;
    for (int j = 0; j < kFrameColumns; ++j) {
        const float lon = request.columnLonRadians[static_cast<std::size_t>(j)];
        columnCos[static_cast<std::size_t>(j)] = std::cos(lon - userLon);
        columnTowards[static_cast<std::size_t>(j)] = sgn(std::sin(userLon - lon));
    }
    for (int i = 0; i < kFrameRows; ++i) {
        const float lat = request.rowLatRadians[static_cast<std::size_t>(i)];
        const float s = std::sin(lat), c = std::cos(lat);
        const float across = (1.0f - userLatSign * sgn(lat)) * 0.1f + 1.0f;
        for (int j = 0; j < kFrameColumns; ++j) {
            const auto cell = static_cast<std::size_t>(i * kFrameColumns + j);
            sinP[cell] = s;
            cosP[cell] = c;
            lonP[cell] = request.columnLonRadians[static_cast<std::size_t>(j)];
            cosLonDifference[cell] = columnCos[static_cast<std::size_t>(j)];
            towards[cell] = columnTowards[static_cast<std::size_t>(j)];
            hemispheres[cell] = across;
        }
    }
    // The padding repeats the last cell.
    for (std::size_t cell = kFrameCells; cell < kLaneCells; ++cell) {
        sinP[cell] = sinP[kFrameCells - 1];
        cosP[cell] = cosP[kFrameCells - 1];
        lonP[cell] = lonP[kFrameCells - 1];
        cosLonDifference[cell] = cosLonDifference[kFrameCells - 1];
        towards[cell] = towards[kFrameCells - 1];
        hemispheres[cell] = hemispheres[kFrameCells - 1];
    }

    const FrameLaneInputs in{sinP.data(),
                             cosP.data(),
                             lonP.data(),
                             cosLonDifference.data(),
                             towards.data(),
                             hemispheres.data(),
                             std::sin(userLat),
                             std::cos(userLat),
                             sun.negDeclination,
                             sun.sinNegDeclination,
                             sun.cosNegDeclination,
                             sun.transitTermHours,
                             request.sunspot / 250.0f + 1.0f,
                             request.utcHours,
                             kindFactor(request.kind)};
    switch (path) {
#if defined(TARVEL_X86_LANES)
        case FramePath::Avx2:
            frameLanesAvx2(in, lanesMhz.data(), retry.data());
            break;
        case FramePath::Sse:
            frameLanesSse(in, lanesMhz.data(), retry.data());
            break;
#endif
        default:
            frameLanesPlain(in, lanesMhz.data(), retry.data());
            break;
    }

    int scalarCells = 0;
    for (int i = 0; i < kFrameRows; ++i) {
        const float lat = request.rowLatRadians[static_cast<std::size_t>(i)];
        for (int j = 0; j < kFrameColumns; ++j) {
            const float lon = request.columnLonRadians[static_cast<std::size_t>(j)];
            const auto cell = static_cast<std::size_t>(i * kFrameColumns + j);
            const bool sameEnds = lat == userLat && lon == userLon;
            if (retry[cell] != 0 || sameEnds) {
                mhz[cell] = predictFrequency(userLat, userLon, lat, lon, request.sunspot,
                                             request.dayNumber, request.utcHours, request.kind);
                ++scalarCells;
            } else {
                mhz[cell] = lanesMhz[cell];
            }
        }
    }
    return scalarCells;
}

}  // namespace tarvel
