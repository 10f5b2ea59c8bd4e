// Number text for the companion tools' output: the shortest text that reads
// back as the same single-precision value (for CSV and JSON, never in exponent
// notation), fixed decimals for tables, and clock times.
#pragma once

#include <string>

namespace tarvel::tools {

std::string exactText(float value);                // "14.2316885", "-2", "0.5"
std::string fixedText(float value, int decimals);  // "14.23"
std::string coordinateText(float degrees);         // at most 6 decimals: "-33.9", "1.234568"
std::string clockText(float hours);                // "07:30"; minutes rounded, 24:00 as "00:00"
std::string jsonString(const std::string& text);   // quoted and escaped
std::string dateText(int month, int day);          // "07/04"
std::string bearingText(double degrees);           // "53.4"; 359.96 as "0.0", not "360.0"
std::string tableMhzText(float mhz);               // "14.2"; "--" above 80 MHz (no usable figure)
// "42.4,71.1,-71.1": a place for the CSV columns lat, lon_west, lon_east.
std::string csvPlace(float latitude, float longitudeWest);

}  // namespace tarvel::tools
