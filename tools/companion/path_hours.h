// A path's table from a chosen hour for a chosen number of hours, rows
// carrying their own date once they pass midnight UTC.
#pragma once

#include <vector>

#include "tools/companion/forecasts.h"

namespace tarvel::tools {

struct DatedPathRow {
    int month, day;  // the UTC date of the row
    int year;
    PathRow row;
};

// Rows at startUtc, startUtc + step, ... while less than `hours` after the
// start; `in.month`/`in.day` of `year` is the date of the first row.
std::vector<DatedPathRow> pathRowsFrom(const PathInputs& in, int year, float startUtc, float hours);

}  // namespace tarvel::tools
