// Band marks and openings from the path table and the map's cells.
#include "tools/companion/band_openings.h"

#include "tools/companion/long_path.h"
#include "tools/companion/number_format.h"

namespace tarvel::tools {

// Splits at commas and stops at the first bad part, so a caller gets the whole list or an error. A
// trailing comma gives one more, empty part, which goes through the same check as the others.
std::vector<float> bandListValue(std::string_view option, std::string_view text) {
    std::vector<float> bands;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        // With no comma left, the length is npos less start, which substr cuts down to the rest of
        // the text.
        std::string_view part = text.substr(start, comma - start);
        std::optional<float> mhz = numberText(part);
        if (!mhz) badValue(option, text, "is not frequencies in MHz separated by commas");
        if (*mhz < 0.1f || *mhz > 80) badValue(option, text, "has a band outside 0.1 to 80 MHz");
        bands.push_back(*mhz);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return bands;
}

// A kind other than HPF or FOT gets the MUF, without an error.
float rowFigure(const PathRow& row, std::string_view kind) {
    if (kind == "HPF") return row.hpf;
    if (kind == "FOT") return row.fot;
    return row.muf;
}

// Longitudes count west as positive, so Tokyo at 139.7 east is -139.7. The list is built on the
// first call and lives until the program ends, so the reference stays valid.
const std::vector<NamedPlace>& continentPlaces() {
    static const std::vector<NamedPlace> places = {
        {"Europe (Frankfurt)", {50.1f, -8.7f}},         {"Asia (Tokyo)", {35.7f, -139.7f}},
        {"Oceania (Sydney)", {-33.9f, -151.2f}},        {"Africa (Nairobi)", {-1.3f, -36.8f}},
        {"South America (Sao Paulo)", {-23.5f, 46.6f}}, {"North America (Denver)", {39.7f, 105.0f}},
        {"Antarctica (McMurdo)", {-77.8f, -166.7f}},
    };
    return places;
}

std::vector<PlaceOpenings> placeOpenings(const OpeningsInputs& in,
                                         const std::vector<NamedPlace>& places) {
    std::vector<PlaceOpenings> out;
    for (const NamedPlace& p : places) {
        PathInputs path;
        path.fromLatitude = in.latitude;
        path.fromLongitude = in.longitude;
        path.toLatitude = p.at.latitude;
        path.toLongitude = p.at.longitude;
        path.utcOffset = in.utcOffset;
        path.flux = in.flux;
        path.month = in.month;
        path.day = in.day;
        // Hourly steps give 24 rows, so a row's index is its UTC hour.
        path.stepHours = 1;
        PlaceOpenings o{p, pathTable(path), {}, {}, {}};
        for (const PathRow& r : o.rows) {
            o.open.push_back(bandOpen(in.bandMhz, rowFigure(r, in.kind)));
            // Without the long path both long lists stay empty; with it they run index for index
            // with rows.
            if (!in.longPath) continue;
            o.longRows.push_back(longPathRow(path, in.month, in.day, r));
            o.longOpen.push_back(bandOpen(in.bandMhz, rowFigure(o.longRows.back(), in.kind)));
        }
        out.push_back(std::move(o));
    }
    return out;
}

// Computes the whole map afresh for each hour, 24 times 741 cells, and counts with the same strict
// test as the paths: a cell at exactly 14 MHz does not carry a 14 MHz band.
std::vector<int> worldOpenCells(const OpeningsInputs& in) {
    std::vector<int> counts;
    MapInputs map;
    map.latitude = in.latitude;
    map.longitude = in.longitude;
    map.flux = in.flux;
    map.month = in.month;
    map.day = in.day;
    map.kind = in.kind;
    map.cutoff1 = 1, map.cutoff2 = 2, map.cutoff3 = 3;  // bands are not used here
    for (int hour = 0; hour < 24; ++hour) {
        map.localHours = static_cast<float>(hour);  // no offset: local is UTC
        int open = 0;
        for (const MapCell& c : mapCells(map)) open += bandOpen(in.bandMhz, c.mhz) ? 1 : 0;
        counts.push_back(open);
    }
    return counts;
}

}  // namespace tarvel::tools
