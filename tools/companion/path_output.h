// The hours of one path as a text table (the ends, the sun, the band marks),
// CSV rows and a JSON document: tarvel-predict path's three forms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/companion/arguments.h"
#include "tools/companion/forecasts.h"
#include "tools/companion/long_path.h"
#include "tools/companion/path_hours.h"
#include "tools/companion/positions.h"
#include "tools/companion/solar_flux.h"
#include "tools/companion/sun_times.h"

namespace tarvel::tools {

// The sun at both ends of a path on one UTC date of its table.
struct DaySun {
    int month, day;
    SunTimes from, to;
};

std::vector<DaySun> pathDays(const PathInputs& in, const std::vector<DatedPathRow>& rows);

// What a path table shows besides the figures: the band marks and the kind
// they follow, and the distance in miles too.
struct PathShow {
    std::vector<float> bands;
    std::string kind;
    bool miles = false;
    float farOffset = 0;       // the far end's clock: UTC + farOffset
    bool farGiven = false;     // --to-utc-offset, else its mean solar time
    std::vector<DaySun> days;  // each UTC date of the table
    std::optional<LongPathMeasures> longPath;
    std::vector<PathRow> longRows;  // per row, with longPath
    std::vector<PlacedPoint> longPoints;
};

// What the heading says of the run: the settings' location name (or empty),
// the date asked for, and with --flux outlook the forecast that gives each
// later date's flux.
struct PathHeading {
    std::string fromName;
    CalendarDate date{1, 1};
    const SolarFlux* outlook = nullptr;
};

std::string pathText(const PathHeading& h, const PathInputs& in, const PathMeasures& m,
                     const std::vector<DatedPathRow>& rows, const PathShow& show);
std::string pathCsv(const PathInputs& in, const std::vector<DatedPathRow>& rows,
                    const PathShow& show);
std::string pathJson(const PathHeading& h, const PathInputs& in, const PathMeasures& m,
                     const std::vector<DatedPathRow>& rows, const PathShow& show);

}  // namespace tarvel::tools
