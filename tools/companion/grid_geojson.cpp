// Cell areas follow the map's projection: a row's cell reaches halfway to the
// rows above and below it on the screen, a column's halfway to its neighbours.
// The projection has no latitudes between the screen rows next to row 124
// (it jumps from the equator on one side to the equator on the other), so
// the three rows there (116, 124 and 132, at about 1 N, 2 S and 1 S) share the
// band between the screen rows 112 and 136, in the order of their latitudes and
// split halfway between them. The first and last columns reach a little past
// 180 degrees and are cut there.
#include "tools/companion/grid_geojson.h"

#include <algorithm>
#include <array>

#include "model/conversions.h"
#include "model/frame_prediction.h"
#include "tools/companion/number_format.h"
#include "tools/companion/positions.h"

namespace tarvel::tools {
namespace {

constexpr int kBandRows[] = {116, 124, 132};
constexpr int kBandTop = 112, kBandBottom = 136;

bool inEquatorBand(int y) {
    return y > kBandTop && y < kBandBottom;
}

// North and south edges of a row in the equator band.
std::array<float, 2> bandEdges(int y) {
    std::array<int, 3> rows = {kBandRows[0], kBandRows[1], kBandRows[2]};
    auto latitude = [](int row) { return rowToLatitude(static_cast<float>(row)); };
    std::sort(rows.begin(), rows.end(), [&](int a, int b) { return latitude(a) > latitude(b); });
    std::size_t i = static_cast<std::size_t>(std::find(rows.begin(), rows.end(), y) - rows.begin());
    float north = i == 0 ? latitude(kBandTop) : (latitude(rows[i - 1]) + latitude(rows[i])) / 2;
    float south = i == 2 ? latitude(kBandBottom) : (latitude(rows[i]) + latitude(rows[i + 1])) / 2;
    return {north, south};
}

std::string point(float lonEast, float lat) {
    return "[" + coordinateText(lonEast) + ", " + coordinateText(lat) + "]";
}

}  // namespace

std::string placeMembers(float latitude, float longitudeWest) {
    return jsonMembers(placeJson(latitude, longitudeWest));
}

JsonDoc cellJson(const MapCell& cell) {
    JsonDoc j{{"y", cell.y}, {"x", cell.x}};
    j.update(placeJson(cell.latitude, cell.longitude));
    j["mhz"] = cell.hasFigure() ? JsonDoc(cell.mhz) : JsonDoc(nullptr);
    j["band"] = cell.band;
    j["home"] = cell.home;
    return j;
}

std::string cellMembers(const MapCell& cell) {
    return jsonMembers(cellJson(cell));
}

CellArea cellArea(int y, int x) {
    CellArea a{};
    if (inEquatorBand(y)) {
        auto [north, south] = bandEdges(y);
        a.north = north;
        a.south = south;
    } else {
        a.north = rowToLatitude(static_cast<float>(y) - kFrameRowStep / 2.0f);
        a.south = rowToLatitude(static_cast<float>(y) + kFrameRowStep / 2.0f);
    }
    float westEdge = columnToLongitude(static_cast<float>(x) - kFrameColumnStep / 2.0f);
    float eastEdge = columnToLongitude(static_cast<float>(x) + kFrameColumnStep / 2.0f);
    a.west = std::max(-180.0f, eastLongitude(westEdge));
    a.east = std::min(180.0f, eastLongitude(eastEdge));
    return a;
}

std::string mapInputMembers(const MapInputs& in, const std::string& date) {
    // The local time as HHMM: a text "18:00" would be read as a time of day,
    // which a shapefile cannot hold.
    std::string hhmm = clockText(in.localHours);
    hhmm.erase(2, 1);
    return "\"date\": " + jsonString(date) + ", \"localTime\": " + jsonString(hhmm) +
           ", \"utcHours\": " + exactText(mapUtcHours(in)) + ", \"flux\": " + exactText(in.flux) +
           ", \"kind\": " + jsonString(in.kind) + ", \"cutoff1\": " + exactText(in.cutoff1) +
           ", \"cutoff2\": " + exactText(in.cutoff2) + ", \"cutoff3\": " + exactText(in.cutoff3);
}

std::string gridGeoJson(const MapInputs& in, const std::string& date,
                        const std::vector<MapCell>& cells, const std::string& locationName) {
    // Polygons only, so that every GIS format takes the collection as one
    // layer; the location and the inputs are members of the collection too.
    std::string out = "{\"type\": \"FeatureCollection\", \"name\": \"tarvel_grid\",\n";
    out += "\"properties\": {\"location\": " + jsonString(locationName) + ", " +
           placeMembers(in.latitude, in.longitude) + ", " + mapInputMembers(in, date) + "},\n";
    out += "\"features\": [\n";
    const std::string inputs = mapInputMembers(in, date);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const MapCell& m = cells[i];
        CellArea a = cellArea(m.y, m.x);
        out += "{\"type\": \"Feature\", \"geometry\": {\"type\": \"Polygon\", \"coordinates\": [[" +
               point(a.west, a.south) + ", " + point(a.east, a.south) + ", " +
               point(a.east, a.north) + ", " + point(a.west, a.north) + ", " +
               point(a.west, a.south) + "]]}, \"properties\": {" + cellMembers(m) + ", " + inputs +
               "}}" + (i + 1 < cells.size() ? "," : "") + "\n";
    }
    return out + "]}\n";
}

}  // namespace tarvel::tools
