// One map's cells as CSV rows (y, x, the place, the figure, the band, home) and
// a JSON document with the map's inputs: tarvel-predict grid's forms besides
// GeoJSON.
#pragma once

#include <string>
#include <vector>

#include "tools/companion/forecasts.h"

namespace tarvel::tools {

std::string gridCsv(const std::vector<MapCell>& cells);
std::string gridJson(const MapInputs& in, const std::vector<MapCell>& cells);

}  // namespace tarvel::tools
