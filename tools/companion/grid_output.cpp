// One map's cells as CSV rows and a JSON document: tarvel-predict grid's forms
// besides GeoJSON.
#include "tools/companion/grid_output.h"

#include "model/conversions.h"
#include "tools/companion/grid_geojson.h"
#include "tools/companion/json_document.h"
#include "tools/companion/number_format.h"

namespace tarvel::tools {

// Turns a map's cells into text in two forms, one line per cell in the order given. The CSV is
// joined by hand; the JSON is built as a document value and laid out by jsonText. A cell without a
// figure is kept, with an empty CSV field or a JSON null.
std::string gridCsv(const std::vector<MapCell>& cells) {
    std::string out = "y,x,lat,lon_west,lon_east,mhz,band,home\n";
    for (const MapCell& m : cells)
        out += std::to_string(m.y) + "," + std::to_string(m.x) + "," +
               csvPlace(m.latitude, m.longitude) + "," + (m.hasFigure() ? exactText(m.mhz) : "") +
               "," + std::to_string(m.band) + "," + (m.home ? "true" : "false") + "\n";
    return out;
}

std::string gridJson(const MapInputs& in, const std::vector<MapCell>& cells) {
    // Made an array at once, so that no cells gives an empty list and not null.
    JsonDoc list = JsonDoc::array();
    for (const MapCell& cell : cells) list.push_back(cellJson(cell));
    // Naming "cells" as a row list puts each cell on its own line; the cutoffs stay on one.
    return jsonText(JsonDoc{{"from", placeJson(in.latitude, in.longitude)},
                            {"date", dateText(in.month, in.day)},
                            {"localTime", clockText(in.localHours)},
                            {"utcHours", mapUtcHours(in)},
                            {"flux", in.flux},
                            {"sunspot", fluxToSunspot(in.flux)},
                            {"kind", in.kind},
                            {"cutoffs", {in.cutoff1, in.cutoff2, in.cutoff3}},
                            {"cells", std::move(list)}},
                    {"cells"});
}

}  // namespace tarvel::tools
