// A map's grid as GeoJSON: each of the 741 cells as the polygon it covers on
// the map's projection, with its frequency, band and the map's inputs; the
// user's location and the inputs also as members of the collection; longitudes
// east-positive, as GeoJSON has them, to 6 decimals.
#pragma once

#include <string>
#include <vector>

#include "tools/companion/forecasts.h"
#include "tools/companion/json_document.h"

namespace tarvel::tools {

// The latitudes, north and south, and longitudes, west and east (degrees
// east-positive), of the area a grid cell covers.
struct CellArea {
    float north, south, west, east;
};

// The cell of grid row `y` and column `x`. Together the cells tile the map from
// 180 W to 180 E between the top and the bottom of the grid.
CellArea cellArea(int y, int x);

// The JSON members, without braces, of a place ("latitude", "longitudeWest",
// "longitudeEast") and of a grid cell ("y", "x", its place, "mhz" (null for no
// figure), "band", "home"), as both the grid's JSON and its GeoJSON give them.
std::string placeMembers(float latitude, float longitudeWest);
std::string cellMembers(const MapCell& cell);
// The same members as a JSON object.
JsonDoc cellJson(const MapCell& cell);

// "date", "localTime" (HHMM), "utcHours", "flux", "kind", "cutoff1" to "cutoff3".
std::string mapInputMembers(const MapInputs& in, const std::string& date);

std::string gridGeoJson(const MapInputs& in, const std::string& date,
                        const std::vector<MapCell>& cells, const std::string& locationName);

}  // namespace tarvel::tools
