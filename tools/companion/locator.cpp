// Positions to Maidenhead locators: fields of 20 x 10 degrees, squares of
// 2 x 1 degrees, subsquares of 5 x 2.5 minutes.
#include "tools/companion/locator.h"

#include <algorithm>
#include <cmath>

namespace tarvel::tools {

std::string maidenheadLocator(float latitude, float longitudeWest) {
    // Held just inside the grid so the poles and the date line have a square.
    double lon = std::clamp(-static_cast<double>(longitudeWest) + 180.0, 0.0, 359.99999);
    double lat = std::clamp(static_cast<double>(latitude) + 90.0, 0.0, 179.99999);
    auto at = [](double value, double size, int count) {
        return std::clamp(static_cast<int>(std::floor(value / size)), 0, count - 1);
    };
    std::string text(6, ' ');
    text[0] = static_cast<char>('A' + at(lon, 20, 18));
    text[1] = static_cast<char>('A' + at(lat, 10, 18));
    text[2] = static_cast<char>('0' + at(std::fmod(lon, 20), 2, 10));
    text[3] = static_cast<char>('0' + at(std::fmod(lat, 10), 1, 10));
    text[4] = static_cast<char>('a' + at(std::fmod(lon, 2), 2.0 / 24, 24));
    text[5] = static_cast<char>('a' + at(std::fmod(lat, 1), 1.0 / 24, 24));
    return text;
}

}  // namespace tarvel::tools
