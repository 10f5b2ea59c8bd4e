// Which bands a path carries: a band is open when its frequency lies below
// the path's figure of the chosen kind (HPF, MUF or FOT), strictly, as a map's
// bands are; the model gives no lowest usable frequency, so no band is closed
// for being too low. Also the hours a band is open towards a list of places,
// and the share of the map's cells it reaches hour by hour.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/companion/arguments.h"
#include "tools/companion/forecasts.h"

namespace tarvel::tools {

// 160 m to 6 m.
inline const std::vector<float> kAmateurBands = {1.8f,  3.5f,  5.3f,  7.0f,  10.1f, 14.0f,
                                                 18.1f, 21.0f, 24.9f, 28.0f, 50.0f};

// Comma-separated frequencies in MHz, each 0.1 to 80; UsageError names `option`.
std::vector<float> bandListValue(std::string_view option, std::string_view text);

// `figure` above 80 MHz is no usable figure: nothing is open then.
inline bool bandOpen(float bandMhz, float figure) {
    return figure <= 80.0f && bandMhz < figure;
}

// The figure of `kind` ("HPF", "MUF" or "FOT") in a path row.
float rowFigure(const PathRow& row, std::string_view kind);

struct NamedPlace {
    std::string name;  // "Europe (Frankfurt)" or the text given
    LatLon at;
};

// One reference point per continent.
const std::vector<NamedPlace>& continentPlaces();

struct OpeningsInputs {
    float latitude = 0, longitude = 0;  // the user's location
    float flux = 0, utcOffset = 0;
    int month = 1, day = 1;
    std::string kind = "MUF";
    float bandMhz = 14;
    int year = 2000;
    std::optional<float> farUtcOffset;  // each place's clock; else its mean solar time
    bool longPath = false;              // the long path's figures too
};

struct PlaceOpenings {
    NamedPlace place;
    std::vector<PathRow> rows;      // UTC 0 to 23, the path table's rows
    std::vector<bool> open;         // per row
    std::vector<PathRow> longRows;  // the long path's, with OpeningsInputs::longPath
    std::vector<bool> longOpen;
};

std::vector<PlaceOpenings> placeOpenings(const OpeningsInputs& in,
                                         const std::vector<NamedPlace>& places);

// Per UTC hour 0 to 23, the cells of the 741 of the map at that hour whose
// figure lies above the band.
std::vector<int> worldOpenCells(const OpeningsInputs& in);

}  // namespace tarvel::tools
