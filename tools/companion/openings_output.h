// The openings of one band as text (a timeline grid, one line per place or a
// line per hour for the whole map), CSV rows and JSON.
#pragma once

#include <string>
#include <vector>

#include "tools/companion/band_openings.h"

namespace tarvel::tools {

struct OpeningsHeading {
    std::string fromName;  // the settings' location name, or empty
    std::string dateText;  // "12/25"
};

std::string openingsText(const OpeningsHeading& h, const OpeningsInputs& in,
                         const std::vector<PlaceOpenings>& places);
std::string openingsCsv(const OpeningsInputs& in, const std::vector<PlaceOpenings>& places);
std::string openingsJson(const OpeningsHeading& h, const OpeningsInputs& in,
                         const std::vector<PlaceOpenings>& places);

std::string worldText(const OpeningsHeading& h, const OpeningsInputs& in,
                      const std::vector<int>& openCells);
std::string worldCsv(const OpeningsInputs& in, const std::vector<int>& openCells);
std::string worldJson(const OpeningsHeading& h, const OpeningsInputs& in,
                      const std::vector<int>& openCells);

}  // namespace tarvel::tools
