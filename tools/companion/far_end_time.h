// The clock at the far end of a path: by default the mean solar time of its
// longitude rounded to the hour (a zone of 15 degrees of longitude per hour),
// which the real zone may differ from by an hour or more; or an offset given.
#pragma once

namespace tarvel::tools {

// Hours the mean solar time at `longitudeWest` is ahead of UTC, rounded to
// the hour: -12 to 12.
float meanSolarOffset(float longitudeWest);

struct ClockAt {
    float hours;   // 0 to 24
    int dayShift;  // -1, 0 or +1: the day before, of or after the UTC date
};

// UTC + offset brought into one day, with the day it falls on.
ClockAt clockAt(float utcHours, float offset);

}  // namespace tarvel::tools
