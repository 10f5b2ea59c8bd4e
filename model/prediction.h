// The frequency prediction for one radio path: from the user's location to one
// map point, at one UTC time of one day and one sunspot number, the highest
// usable F2-layer frequency in MHz scaled to the chart kind ("HPF", "MUF" or
// "FOT"). Pure: no state, no output, no allocation.
#pragma once

#include <string_view>

namespace tarvel {

// Latitudes and longitudes in radians (north and west positive); dayNumber as
// dateToDayNumber gives it; utcHours 0 to 24. Always finite and positive; a
// path the model cannot sample gives a value above 80 MHz, which is never plotted.
float predictFrequency(float lat1Rad, float lon1Rad, float lat2Rad, float lon2Rad, float sunspot,
                       float dayNumber, float utcHours, std::string_view kind);

}  // namespace tarvel
