// What both station forms check alike: the text, positions, confidences and
// the values of the characteristics.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvel::solar {

// Empty when the text could be a station file; else why it cannot.
std::string stationTextRefusal(std::string_view text);
// A decimal number written in full ("40.0", "-3", "254.70").
std::optional<double> decimalNumber(std::string_view text);
// Empty for a latitude of -90 to 90 and a longitude of -180 to 360 (east).
std::string positionRefusal(double latitude, double longitude);
// A longitude east of -180 to 360 as -180 to 180.
double eastLongitude(double longitude);
// A confidence score as 0 to 100 (999, manual scaling, as 100), or -1 for
// unknown; nullopt for anything else.
std::optional<int> confidenceOf(double score);
// Empty for a value of `name` (mufd, fof2 or md) the ionosphere can have,
// 0 included (none); else the reason.
std::string characteristicRefusal(std::string_view name, double value);

}  // namespace tarvel::solar
