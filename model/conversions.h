// Small numeric conversions shared by the model, the map generator and the map
// form: the angle constants, sunspot number and solar flux, clock times and
// decimal hours, calendar dates and the model's day number, a guarded arc
// cosine, and the grid position to latitude and longitude transforms. All
// values are single precision; every function is pure.
#pragma once

#include <array>
#include <string>

namespace tarvel {

inline constexpr float pi = 3.1415927f;
inline constexpr float degreesToRadians = pi / 180.0f;
inline constexpr float halfPi = pi / 2.0f;
inline constexpr float twoPi = pi * 2.0f;

// Days per month, index 1 (January) to 12; index 0 is unused. February has 29.
inline constexpr std::array<int, 13> kMonthLengths = {0,  31, 29, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};

struct MonthDay {
    int month;
    int day;
};

// Solar flux of a sunspot number: 0 gives 65, 100 gives 146.
float sunspotToFlux(float sunspot);
// Sunspot number of a solar flux of at least 65: 65 gives 0, 146 gives 100.
float fluxToSunspot(float flux);

// Decimal hours as four HHMM characters: 9.5 gives "0930", 24 gives "2400".
std::string hoursToHhmmText(float hours);
// An HHMM number as decimal hours: 1730 gives 17.5.
float hhmmToHours(float hhmm);

// The model's day number, every month counted as 30.4 days: 1 January is 1.0.
float dateToDayNumber(float month, float day);
// The first calendar date whose rounded day number matches or passes the given
// one; 1 February (and the first of other months after a 31-day month) comes
// back as the 31st of the month before.
MonthDay dayNumberToDate(float dayNumber);

// Arc cosine for -1 <= x <= 1, radians 0 to 3.1416.
float arcCos(float x);

// Latitude in degrees (north positive) of a grid row in the 640 x 200 frame.
float rowToLatitude(float row);
// Longitude in degrees (west positive) of a grid column; column 316 is Greenwich.
float columnToLongitude(float column);

}  // namespace tarvel
