// Sunrise and sunset at a place on a UTC day, from the sun's place the
// greyline of the exported maps uses: the moments the sun's centre crosses
// 0.833 degrees below the horizon (its upper limb on the horizon, with the
// usual refraction).
#pragma once

#include <optional>
#include <string>

#include "tools/companion/json_document.h"

namespace tarvel::tools {

inline constexpr double kSunriseElevation = -0.833;

struct SunTimes {
    std::optional<double> sunrise, sunset;      // UTC hours within the day, 0 to 24
    bool polarDay = false, polarNight = false;  // the sun never sets, never rises that day
};

// The first rise and the first set within the UTC day (month, day) at a place
// in degrees north and west; a day may have only one of them.
SunTimes sunTimes(int month, int day, double latitude, double longitudeWest);

// Adds the members "sunrise": "12:13", "sunset": "21:25" (UTC, null for none).
void addSunTimes(JsonDoc& object, const SunTimes& t);

}  // namespace tarvel::tools
