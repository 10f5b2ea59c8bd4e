// Number and text formatting for the companion tools' output.
#include "tools/companion/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "console/cp437.h"
#include "tools/companion/positions.h"

namespace tarvel::tools {

// Turns numbers, times and strings into the text the tables, CSV and JSON share. Values go either
// through the shortest round-trip form or through a fixed number of decimals, and the coordinate,
// bearing and frequency texts are built on these two. The functions keep no state and can be
// called in any order.
std::string exactText(float value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc{}) return "0";
    return std::string(buffer, end);
}

std::string coordinateText(float degrees) {
    std::string text = fixedText(degrees, 6);
    while (text.back() == '0') text.pop_back();
    // Six decimals always put a point in the text, so the trimming of zeros stops there at the
    // latest: "10.000000" becomes "10." and then "10", never "1".
    if (text.back() == '.') text.pop_back();
    // A tiny negative value such as -0.0000001 prints as "-0.000000" and is trimmed to "-0"; the
    // sign is dropped.
    return text == "-0" ? "0" : text;
}

std::string fixedText(float value, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
    return buffer;
}

std::string clockText(float hours) {
    long minutes = std::lround(static_cast<double>(hours) * 60.0);
    // Adding a day before the second remainder brings negative times into range: -0.5 hours is -30
    // minutes, which becomes 1410, or "23:30".
    minutes = ((minutes % 1440) + 1440) % 1440;
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02ld:%02ld", minutes / 60, minutes % 60);
    return buffer;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else if (c >= 0x80) {
            out += cp437ToUtf8(
                std::string(1, static_cast<char>(c)));  // settings texts are code page 437
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string dateText(int month, int day) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d", month, day);
    return buffer;
}

std::string csvPlace(float latitude, float longitudeWest) {
    return exactText(latitude) + "," + exactText(longitudeWest) + "," +
           exactText(eastLongitude(longitudeWest));
}

std::string bearingText(double degrees) {
    // Rounding comes before the wrap: 359.96 gives 3600 tenths and so 0, where a test on the
    // unrounded degrees would let "360.0" through.
    double tenths = std::round(degrees * 10);
    return fixedText(static_cast<float>(tenths >= 3600 ? 0 : tenths / 10), 1);
}

std::string tableMhzText(float mhz) {
    // Written so that a NaN, which fails every comparison, also gives "--".
    return mhz <= 80.0f ? fixedText(mhz, 1) : "--";
}

}  // namespace tarvel::tools
