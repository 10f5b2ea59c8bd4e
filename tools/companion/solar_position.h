// Where the sun stands overhead at a UTC date and time, and its height over
// the horizon anywhere: the night side and the terminator of the exported
// maps. Good to a few hundredths of a degree in declination over the years
// around now; no year is needed for that.
#pragma once

namespace tarvel::tools {

struct SubSolarPoint {
    double latitude;       // degrees north: the sun's declination
    double longitudeWest;  // degrees west, -180 to 180
};

// `utcHours` 0 to 24 on the calendar day (month, day).
SubSolarPoint subSolarPoint(int month, int day, double utcHours);

// The sun's elevation in degrees (negative below the horizon, not counting
// refraction) at a place in degrees north and west.
double solarElevation(const SubSolarPoint& sun, double latitude, double longitudeWest);

}  // namespace tarvel::tools
