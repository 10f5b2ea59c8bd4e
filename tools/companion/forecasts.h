// The numbers behind the companion tools' forecasts: the 19 x 39 cells of one
// map, computed with the generator's grid, conversions and time wrapping, each
// with the band the map marks it with; and the hour-by-hour table of one path.
#pragma once

#include <string>
#include <vector>

namespace tarvel::tools {

// A UTC time of the generator's time loop brought into 0 to 24.
float wrapUtcHours(float t);

struct MapInputs {
    float latitude = 0, longitude = 0;  // the user's location, degrees (west positive)
    float utcOffset = 0;
    float flux = 0;
    int month = 1, day = 1;
    float localHours = 0;  // decimal hours of local time
    std::string kind;
    float cutoff1 = 0, cutoff2 = 0, cutoff3 = 0;
};

struct MapCell {
    int y, x;                   // grid position in the 640 x 200 frame
    float latitude, longitude;  // degrees (west positive)
    float mhz;
    int band;
    bool home;  // the cell the user's location lies in
    // False for the user's own cell and where the model gives no usable
    // figure (above 80 MHz, never plotted): the cell is then written with none.
    bool hasFigure() const { return !home && mhz <= 80.0f; }
};

float mapUtcHours(const MapInputs& in);
// Rows from north to south, columns from west to east.
std::vector<MapCell> mapCells(const MapInputs& in);

struct PathInputs {
    float fromLatitude = 0, fromLongitude = 0, toLatitude = 0, toLongitude = 0;
    float utcOffset = 0;
    float flux = 0;
    int month = 1, day = 1;
    float stepHours = 1;
};

struct PathRow {
    float utcHours, localHours;  // local time brought into 0 to 24
    float hpf, muf, fot;
};

// One row for UTC 0, step, 2 * step, ... below 24.
std::vector<PathRow> pathTable(const PathInputs& in);

}  // namespace tarvel::tools
