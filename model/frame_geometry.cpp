/*
 * Works out the control points of the path between the user and each cell of a frame, in a form
 * that vector lanes can read. The scalar route takes the cells one at a time; the lane route
 * computes sines and cosines once per row and column, runs a kernel over all cells and repeats the
 * flagged ones with the scalar steps. Cells that do not come down to one or two points are marked
 * in scalarOnly and given idle values, as is the padding after the last real cell. The request's
 * location is stored with the result, so that geometryFits can later tell whether it still
 * applies.
 */
#include "model/frame_geometry.h"

#include <algorithm>
#include <optional>

#include "model/conversions.h"
#include "model/frame_geometry_lanes.h"
#include "model/geometry_maths.h"
#include "model/prediction_steps.h"

namespace tarvel {
namespace {

// Writes every field of the slot, the two errors as zero, because the geometry may still hold
// values from an earlier computation.
void setPoint(FramePoints& points, std::size_t cell, const ControlPoint& point, float factor) {
    points.lonRadians[cell] = point.lonRadians;
    points.sinLat[cell] = point.sinLat;
    points.cosLat[cell] = point.cosLat;
    points.placeFactor[cell] = factor;
    points.transitErrorHours[cell] = 0.0f;
    points.latErrorRadians[cell] = 0.0f;
}

// A place the lanes can compute harmlessly, for cells they do not own.
void setIdle(FrameGeometry& geometry, std::size_t cell) {
    // Both the first and second points are overwritten, including one that cellPoints stored
    // before it gave up.
    for (FramePoints& points : geometry.points) {
        points.lonRadians[cell] = 0.0f;
        points.sinLat[cell] = 0.0f;
        points.cosLat[cell] = 1.0f;
        points.placeFactor[cell] = 1.0f;
        points.transitErrorHours[cell] = 0.0f;
        points.latErrorRadians[cell] = 0.0f;
    }
}

// The cell's control points as pathFrequency samples them; false when they
// are not one or two points that all exist.
bool cellPoints(const PathEnds& ends, const PathTrig& trig, FrameGeometry& geometry,
                std::size_t cell) {
    const PathGeometry path = pathGeometry(ends, trig, pathLengthRadians(trig));
    const bool sameEnds =
        ends.userLatRadians == ends.pointLatRadians && ends.userLonRadians == ends.pointLonRadians;
    // The user is on the cell, so the path has no length. This returns before any point is
    // written.
    if (sameEnds) return false;
    // pathFrequency sets q to 0.5 at the first pass unless the path is one hop.
    const float q = path.q != 1.0f ? 0.5f : path.q;
    // Obliquity and hemispheres belong to the whole path, so they are worked out once; only the
    // high latitude factor differs from point to point.
    const float obliquity = obliquityFactor(path.lengthRadians, q);
    const float hemispheres = hemispheresFactor(ends);
    int count = 0;
    bool sampled = true;
    forEachControlPoint(controlPointLoop(path.hops), [&](float fraction) {
        const std::optional<ControlPoint> point = controlPoint(path, fraction);
        // There is room for two points per cell, so a third is refused before it can be used as an
        // index. A point that does not exist also rules the cell out.
        if (!point || count == 2) {
            sampled = false;
            return false;
        }
        const float factor = hemispheres * highLatitudeFactor(*point) * obliquity;
        setPoint(geometry.points[static_cast<std::size_t>(count)], cell, *point, factor);
        // The first point goes into both slots, so a path with a single point still has a usable
        // second one. If a second point follows, it replaces the copy.
        if (count == 0) setPoint(geometry.points[1], cell, *point, factor);
        ++count;
        return true;
    });
    // A loop that yields no point at all counts as a failure too.
    return sampled && count > 0;
}

// These four values are what geometryFits compares, so each route that fills a geometry must store
// them.
void copyLocation(const FrameRequest& request, FrameGeometry& geometry) {
    geometry.userLatRadians = request.userLatRadians;
    geometry.userLonRadians = request.userLonRadians;
    geometry.rowLatRadians = request.rowLatRadians;
    geometry.columnLonRadians = request.columnLonRadians;
}

PathEnds cellEnds(const FrameRequest& request, int i, int j) {
    return {request.userLatRadians, request.userLonRadians,
            request.rowLatRadians[static_cast<std::size_t>(i)],
            request.columnLonRadians[static_cast<std::size_t>(j)]};
}

// One cell's geometry through the scalar steps, from the ends' sines and cosines.
void scalarCell(const FrameRequest& request, const PathTrig& trig, FrameGeometry& geometry, int i,
                int j) {
    const auto cell = static_cast<std::size_t>(i) * kFrameColumns + j;
    const bool lanes = cellPoints(cellEnds(request, i, j), trig, geometry, cell);
    geometry.scalarOnly[cell] = lanes ? 0 : 1;
    // Needed even after a partial success, as cellPoints may have stored one or two points before
    // returning false.
    if (!lanes) setIdle(geometry, cell);
}

}  // namespace

void computeFrameGeometry(const FrameRequest& request, FrameGeometry& geometry) {
    copyLocation(request, geometry);
    for (int i = 0; i < kFrameRows; ++i)
        for (int j = 0; j < kFrameColumns; ++j)
            scalarCell(request, pathTrig(cellEnds(request, i, j)), geometry, i, j);
    // The lanes work on kLaneCells cells, which can be more than the frame has. The extra ones get
    // harmless values and are marked so that no result is expected from them.
    for (std::size_t cell = kFrameCells; cell < kLaneCells; ++cell) {
        geometry.scalarOnly[cell] = 1;
        setIdle(geometry, cell);
    }
}

void computeFrameGeometry(const FrameRequest& request, FrameGeometry& geometry, FramePath path) {
#if defined(TARVEL_X86_LANES)
    // The path is taken as given, with no processor test here.
    if (path == FramePath::Avx2) return computeFrameGeometry(request, geometry, frameGeometryAvx2);
    if (path == FramePath::Sse) return computeFrameGeometry(request, geometry, frameGeometrySse);
#endif
    (void)path;
    // Reached for any other path, and for every path when TARVEL_X86_LANES is not defined.
    computeFrameGeometry(request, geometry);
}

void computeFrameGeometry(const FrameRequest& request, FrameGeometry& geometry,
                          GeometryLanes lanes) {
    copyLocation(request, geometry);
    // What depends on the row or the column alone, as the scalar steps give it.
    std::array<float, kFrameRows> sinRow, cosRow, hemispheresRow;
    std::array<float, kFrameColumns> cosColumn, towardsColumn;
    for (std::size_t i = 0; i < kFrameRows; ++i) {
        const float lat = request.rowLatRadians[i];
        const SinCos row = geometrySinCos(lat);
        sinRow[i] = row.sin;
        cosRow[i] = row.cos;
        // One value serves the whole row, with zero in place of both longitudes, so
        // hemispheresFactor must depend on the latitudes alone.
        hemispheresRow[i] = hemispheresFactor({request.userLatRadians, 0.0f, lat, 0.0f});
    }
    for (std::size_t j = 0; j < kFrameColumns; ++j) {
        const SinCos column = geometrySinCos(request.columnLonRadians[j] - request.userLonRadians);
        cosColumn[j] = column.cos;
        // The sign is opposite to that of the sine: a column 30 degrees above the user's longitude
        // has sine 0.5 and gives -1.
        towardsColumn[j] = column.sin < 0.0f ? 1.0f : (column.sin > 0.0f ? -1.0f : 0.0f);
    }
    // One array per quantity, all indexed by cell, so the kernel can load neighbouring cells
    // together. The arrays start uninitialised, so each entry up to kLaneCells has to be filled
    // below.
    struct Cells {
        std::array<float, kLaneCells> sinPoint, cosPoint, cosLonDiff, towardsUser, pointLon,
            hemispheres, scalarOnly;
    } cells;
    // Row by row: a row's values repeated, the columns' copied.
    for (std::size_t i = 0; i < kFrameRows; ++i) {
        const std::size_t first = i * kFrameColumns;
        std::fill_n(cells.sinPoint.begin() + first, kFrameColumns, sinRow[i]);
        std::fill_n(cells.cosPoint.begin() + first, kFrameColumns, cosRow[i]);
        std::fill_n(cells.hemispheres.begin() + first, kFrameColumns, hemispheresRow[i]);
        std::copy(cosColumn.begin(), cosColumn.end(), cells.cosLonDiff.begin() + first);
        std::copy(towardsColumn.begin(), towardsColumn.end(), cells.towardsUser.begin() + first);
        std::copy(request.columnLonRadians.begin(), request.columnLonRadians.end(),
                  cells.pointLon.begin() + first);
    }
    std::fill_n(cells.scalarOnly.begin(), kFrameCells, 0.0f);
    // The user on a cell: a path of no length.
    for (std::size_t i = 0; i < kFrameRows; ++i) {
        // Exact comparison, matching the sameEnds test in cellPoints; a tolerance here would make
        // the two routes disagree.
        if (request.rowLatRadians[i] != request.userLatRadians) continue;
        for (std::size_t j = 0; j < kFrameColumns; ++j)
            if (request.columnLonRadians[j] == request.userLonRadians)
                cells.scalarOnly[i * kFrameColumns + j] = 1.0f;
    }
    // Padding inputs form a consistent place, sine 0 with cosine 1, so the kernel never reads
    // unset floats.
    for (std::size_t cell = kFrameCells; cell < kLaneCells; ++cell) {
        cells.sinPoint[cell] = 0.0f;
        cells.cosPoint[cell] = 1.0f;
        cells.cosLonDiff[cell] = 1.0f;
        cells.towardsUser[cell] = 0.0f;
        cells.pointLon[cell] = 0.0f;
        cells.hemispheres[cell] = 1.0f;
        cells.scalarOnly[cell] = 1.0f;
    }
    const SinCos user = geometrySinCos(request.userLatRadians);
    // Holds pointers into cells, so it is valid only within this call.
    const GeometryLaneInputs in{cells.sinPoint.data(),
                                cells.cosPoint.data(),
                                cells.cosLonDiff.data(),
                                cells.towardsUser.data(),
                                cells.pointLon.data(),
                                cells.hemispheres.data(),
                                cells.scalarOnly.data(),
                                user.sin,
                                user.cos,
                                geometrySinCos(halfPi).sin};
    // Not initialised: the kernel must set a flag for every frame cell, nonzero where the scalar
    // steps are to take over.
    std::array<std::uint8_t, kLaneCells> flags;
    lanes(in, geometry, flags.data());
    // The flagged cells get the scalar steps' geometry, from the same sines and cosines.
    std::fill_n(geometry.scalarOnly.begin(), kFrameCells, std::uint8_t{0});
    // scalarOnly was cleared just before, so unflagged cells keep the kernel's points with a 0
    // there, while scalarCell may set a flagged cell back to 1.
    for (std::size_t cell = 0; cell < kFrameCells; ++cell) {
        if (flags[cell] == 0) continue;
        const std::size_t row = cell / kFrameColumns, column = cell % kFrameColumns;
        scalarCell(request,
                   {in.sinUser, in.cosUser, sinRow[row], cosRow[row], cosColumn[column],
                    towardsColumn[column]},
                   geometry, static_cast<int>(row), static_cast<int>(column));
    }
    // Done after the kernel, which is handed the whole geometry and could have written to the
    // padding.
    for (std::size_t cell = kFrameCells; cell < kLaneCells; ++cell) {
        geometry.scalarOnly[cell] = 1;
        setIdle(geometry, cell);
    }
}

// Compares exactly, so the smallest change of place or grid calls for a new computation, and a NaN
// in the location never fits. The points themselves are not examined.
bool geometryFits(const FrameGeometry& geometry, const FrameRequest& request) {
    return geometry.userLatRadians == request.userLatRadians &&
           geometry.userLonRadians == request.userLonRadians &&
           geometry.rowLatRadians == request.rowLatRadians &&
           geometry.columnLonRadians == request.columnLonRadians;
}

}  // namespace tarvel
