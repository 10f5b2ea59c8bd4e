#include "model/frame_geometry.h"

#include <optional>

#include "model/prediction_steps.h"

namespace tarvel {
namespace {

void setPoint(FramePoints& points, std::size_t cell, const ControlPoint& point, float factor) {
    points.lonRadians[cell] = point.lonRadians;
    points.sinLat[cell] = point.sinLat;
    points.cosLat[cell] = point.cosLat;
    points.placeFactor[cell] = factor;
}

// A place the lanes can compute harmlessly, for cells they do not own.
void setIdle(FrameGeometry& geometry, std::size_t cell) {
    for (FramePoints& points : geometry.points) {
        points.lonRadians[cell] = 0.0f;
        points.sinLat[cell] = 0.0f;
        points.cosLat[cell] = 1.0f;
        points.placeFactor[cell] = 1.0f;
    }
}

// The cell's control points as pathFrequency samples them; false when they
// are not one or two points that all exist.
bool cellPoints(const PathEnds& ends, FrameGeometry& geometry, std::size_t cell) {
    const PathGeometry path = pathGeometry(ends, pathLengthRadians(ends));
    const bool sameEnds =
        ends.userLatRadians == ends.pointLatRadians && ends.userLonRadians == ends.pointLonRadians;
    if (sameEnds) return false;
    // pathFrequency sets q to 0.5 at the first pass unless the path is one hop.
    const float q = path.q != 1.0f ? 0.5f : path.q;
    const float obliquity = obliquityFactor(path.lengthRadians, q);
    const float hemispheres = hemispheresFactor(ends);
    int count = 0;
    bool sampled = true;
    forEachControlPoint(controlPointLoop(path.hops), [&](float fraction) {
        const std::optional<ControlPoint> point = controlPoint(path, fraction);
        if (!point || count == 2) {
            sampled = false;
            return false;
        }
        const float factor = hemispheres * highLatitudeFactor(*point) * obliquity;
        setPoint(geometry.points[static_cast<std::size_t>(count)], cell, *point, factor);
        if (count == 0) setPoint(geometry.points[1], cell, *point, factor);
        ++count;
        return true;
    });
    return sampled && count > 0;
}

}  // namespace

void computeFrameGeometry(const FrameRequest& request, FrameGeometry& geometry) {
    geometry.userLatRadians = request.userLatRadians;
    geometry.userLonRadians = request.userLonRadians;
    geometry.rowLatRadians = request.rowLatRadians;
    geometry.columnLonRadians = request.columnLonRadians;
    for (int i = 0; i < kFrameRows; ++i) {
        for (int j = 0; j < kFrameColumns; ++j) {
            const auto cell = static_cast<std::size_t>(i * kFrameColumns + j);
            const PathEnds ends{request.userLatRadians, request.userLonRadians,
                                request.rowLatRadians[static_cast<std::size_t>(i)],
                                request.columnLonRadians[static_cast<std::size_t>(j)]};
            const bool lanes = cellPoints(ends, geometry, cell);
            geometry.scalarOnly[cell] = lanes ? 0 : 1;
            if (!lanes) setIdle(geometry, cell);
        }
    }
    for (std::size_t cell = kFrameCells; cell < kLaneCells; ++cell) {
        geometry.scalarOnly[cell] = 1;
        setIdle(geometry, cell);
    }
}

bool geometryFits(const FrameGeometry& geometry, const FrameRequest& request) {
    return geometry.userLatRadians == request.userLatRadians &&
           geometry.userLonRadians == request.userLonRadians &&
           geometry.rowLatRadians == request.rowLatRadians &&
           geometry.columnLonRadians == request.columnLonRadians;
}

}  // namespace tarvel
