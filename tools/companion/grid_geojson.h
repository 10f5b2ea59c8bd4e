// A map's grid as GeoJSON: each of the 741 cells as the polygon it covers on
// the map's projection, with its frequency and band, and the user's location
// as a point; longitudes east-positive, as GeoJSON has them.
#pragma once

#include <string>
#include <vector>

#include "tools/companion/forecasts.h"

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
// "longitudeEast") and of a grid cell ("y", "x", its place, "mhz", "band"), as
// both the grid's JSON and its GeoJSON give them.
std::string placeMembers(float latitude, float longitudeWest);
std::string cellMembers(const MapCell& cell);

std::string gridGeoJson(const MapInputs& in, const std::vector<MapCell>& cells,
                        const std::string& locationName);

}  // namespace tarvel::tools
