// The Maidenhead locator of a position, for headings and tables.
#pragma once

#include <string>

namespace tarvel::tools {

// Six characters ("FN42li") of the square holding the position; latitude in
// degrees north, longitude in degrees west, as the tools take them.
std::string maidenheadLocator(float latitude, float longitudeWest);

}  // namespace tarvel::tools
