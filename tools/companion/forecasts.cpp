// Map cells and path tables from the program's model and conversions.
#include "tools/companion/forecasts.h"

#include "model/conversions.h"
#include "model/frame_prediction.h"
#include "model/prediction.h"
#include "render/band_sprites.h"
#include "tools/companion/grid_geojson.h"
#include "tools/companion/positions.h"

namespace tarvel::tools {

// Computes the forecast figures: a grid of cells for one moment, or a table over one day for a
// single path. Both first convert flux to a sunspot number and the date to a day number, then call
// the model. The map works from local time and derives UTC, whereas the path table steps through
// UTC and derives local time.
float wrapUtcHours(float t) {
    if (t < 0) return t + 24;
    if (t > 24) return t - 24;
    return t;
}

float mapUtcHours(const MapInputs& in) {
    // Local 2 with offset 5 gives -3, which wraps to 21. One day is added or taken off at most,
    // and exactly 24 stays 24.
    return wrapUtcHours(in.localHours - in.utcOffset);
}

std::vector<MapCell> mapCells(const MapInputs& in) {
    const float sunspot = fluxToSunspot(in.flux);
    const float dayNumber =
        dateToDayNumber(static_cast<float>(in.month), static_cast<float>(in.day));
    const float utc = mapUtcHours(in);
    Settings cutoffs;
    cutoffs.cutoff1 = in.cutoff1;
    cutoffs.cutoff2 = in.cutoff2;
    cutoffs.cutoff3 = in.cutoff3;
    FrameValues mhz{};
    predictFrame(mapFrameRequest(in.latitude, in.longitude, sunspot, dayNumber, utc, in.kind), mhz);
    std::vector<MapCell> cells;
    cells.reserve(kFrameCells);
    // Runs on across rows without resetting, since the model's values lie in one flat array, row
    // after row.
    std::size_t cell = 0;
    for (int i = 0; i < kFrameRows; ++i) {
        const int y = kFrameFirstRow + i * kFrameRowStep;
        float lat = rowToLatitude(static_cast<float>(y));
        for (int j = 0; j < kFrameColumns; ++j, ++cell) {
            const int x = kFrameFirstColumn + j * kFrameColumnStep;
            float lon = columnToLongitude(static_cast<float>(x));
            cells.push_back({y, x, lat, lon, mhz[cell], cellBand(cutoffs, mhz[cell]), false});
        }
    }
    const float east = eastLongitude(in.longitude);
    for (MapCell& c : cells) {
        CellArea a = cellArea(c.y, c.x);
        // Each area includes its north and west edges but not its south and east ones, so a
        // location on a shared edge belongs to one cell. The search stops at the first match.
        if (in.latitude <= a.north && in.latitude > a.south && east >= a.west && east < a.east) {
            c.home = true;
            break;
        }
    }
    return cells;
}

std::vector<PathRow> pathTable(const PathInputs& in) {
    const float sunspot = fluxToSunspot(in.flux);
    const float dayNumber =
        dateToDayNumber(static_cast<float>(in.month), static_cast<float>(in.day));
    const float lat1 = in.fromLatitude * degreesToRadians;
    const float lon1 = in.fromLongitude * degreesToRadians;
    const float lat2 = in.toLatitude * degreesToRadians;
    const float lon2 = in.toLongitude * degreesToRadians;
    std::vector<PathRow> rows;
    // Multiplying the index by the step avoids the rounding error that repeated adding would build
    // up. stepHours must be above 0, or the time never reaches 24.
    for (int i = 0;; ++i) {
        float utc = static_cast<float>(i) * in.stepHours;
        if (!(utc < 24)) break;
        float local = utc + in.utcOffset;
        if (local < 0) local += 24;
        // 22 UTC with offset 5 gives 27, shown as 3. Here exactly 24 becomes 0, unlike in
        // wrapUtcHours.
        if (local >= 24) local -= 24;
        auto predict = [&](const char* kind) {
            return predictFrequency(lat1, lon1, lat2, lon2, sunspot, dayNumber, utc, kind);
        };
        rows.push_back({utc, local, predict("HPF"), predict("MUF"), predict("FOT")});
    }
    return rows;
}

}  // namespace tarvel::tools
