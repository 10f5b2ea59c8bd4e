// Position readers and path geometry for the companion tools.
#include "tools/companion/positions.h"

#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "model/conversions.h"
#include "model/prediction_steps.h"

namespace tarvel::tools {
namespace {

char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// One half of a pair: a plain number, or a number with a hemisphere letter
// before or after it.
struct Coordinate {
    float value = 0;
    char hemisphere = 0;  // 'N', 'S', 'E', 'W' or 0
};

std::optional<Coordinate> coordinate(std::string_view raw) {
    std::string text = trimmedText(raw);
    Coordinate c;
    if (!text.empty() && std::string_view("NSEW").find(upper(text.back())) != std::string::npos) {
        c.hemisphere = upper(text.back());
        text.pop_back();
    } else if (!text.empty() &&
               std::string_view("NSEW").find(upper(text.front())) != std::string::npos) {
        c.hemisphere = upper(text.front());
        text.erase(0, 1);
    }
    // With a letter the number has no sign; blanks may stand between the two.
    if (c.hemisphere != 0) {
        text = trimmedText(text);
        if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
    }
    std::optional<float> value = numberText(text);
    if (!value) return std::nullopt;
    c.value = *value;
    return c;
}

bool isLatitudeLetter(char h) {
    return h == 'N' || h == 'S';
}

LatLon lettersPosition(std::string_view option, std::string_view text, Coordinate a, Coordinate b) {
    if (!isLatitudeLetter(a.hemisphere)) std::swap(a, b);
    if (!isLatitudeLetter(a.hemisphere) || isLatitudeLetter(b.hemisphere))
        badValue(option, text, "needs one of N or S and one of E or W");
    if (a.value > 90) badValue(option, text, "has a latitude above 90");
    if (b.value > 180) badValue(option, text, "has a longitude above 180");
    // 0S and 0E are 0, not -0.
    return {a.hemisphere == 'S' ? -a.value + 0.0f : a.value,
            b.hemisphere == 'E' ? eastLongitude(b.value) : b.value};
}

constexpr const char* kPositionForms =
    "is not LAT,LON (degrees north and west), a pair with hemisphere letters (42.4N,71.1W) "
    "or a Maidenhead locator (FN42, FN42ll)";

}  // namespace

std::optional<LatLon> maidenheadCentre(std::string_view text) {
    if (text.size() != 4 && text.size() != 6 && text.size() != 8) return std::nullopt;
    // Each pair of characters narrows the square: its letters or digits and the
    // size of one step in degrees of longitude (latitude steps are half of it).
    struct Pair {
        char first, last;
        double lonStep;
    };
    static constexpr Pair kPairs[] = {
        {'A', 'R', 20.0}, {'0', '9', 2.0}, {'A', 'X', 5.0 / 60}, {'0', '9', 0.5 / 60}};
    double lon = -180, lat = -90, step = 0;
    for (std::size_t i = 0; i * 2 < text.size(); ++i) {
        const Pair& p = kPairs[i];
        char x = upper(text[2 * i]), y = upper(text[2 * i + 1]);
        if (x < p.first || x > p.last || y < p.first || y > p.last) return std::nullopt;
        lon += (x - p.first) * p.lonStep;
        lat += (y - p.first) * p.lonStep / 2;
        step = p.lonStep;
    }
    // East-positive longitude from the locator, turned into degrees west.
    return LatLon{static_cast<float>(lat + step / 4), static_cast<float>(-(lon + step / 2))};
}

LatLon latLonValue(std::string_view option, std::string_view text) {
    std::string t = trimmedText(text);
    std::size_t comma = t.find(',');
    if (comma == std::string::npos) {
        if (std::optional<LatLon> centre = maidenheadCentre(t)) return *centre;
        if (!t.empty() && std::isalpha(static_cast<unsigned char>(t[0])))
            badValue(option, text,
                     "is not a Maidenhead locator (4, 6 or 8 characters: AA00 to RR99, then aa "
                     "to xx, then 00 to 99)");
        badValue(option, text, kPositionForms);
    }
    if (t.find(',', comma + 1) != std::string::npos) badValue(option, text, kPositionForms);
    std::optional<Coordinate> a = coordinate(std::string_view(t).substr(0, comma));
    std::optional<Coordinate> b = coordinate(std::string_view(t).substr(comma + 1));
    if (!a || !b) badValue(option, text, kPositionForms);
    if ((a->hemisphere == 0) != (b->hemisphere == 0))
        badValue(option, text, "has a hemisphere letter on one number only");
    if (a->hemisphere != 0) return lettersPosition(option, text, *a, *b);
    if (a->value < -90 || a->value > 90) badValue(option, text, "has a latitude outside -90 to 90");
    if (b->value < -180 || b->value > 180)
        badValue(option, text, "has a longitude outside -180 to 180");
    return {a->value + 0.0f, b->value + 0.0f};  // no -0
}

PathMeasures pathMeasures(const LatLon& from, const LatLon& to) {
    PathEnds ends{from.latitude * degreesToRadians, from.longitude * degreesToRadians,
                  to.latitude * degreesToRadians, to.longitude * degreesToRadians};
    PathMeasures m{};
    m.hops = tarvel::pathGeometry(ends, pathLengthRadians(ends)).hops;

    // Distance and bearings in double precision, longitudes east-positive.
    constexpr double kRadians = 3.14159265358979323846 / 180;
    const double lat1 = from.latitude * kRadians, lat2 = to.latitude * kRadians;
    const double lon1 = -from.longitude * kRadians, lon2 = -to.longitude * kRadians;
    const double dLat = lat2 - lat1, dLon = lon2 - lon1;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    m.distanceKm = 2 * kEarthRadiusKm * std::atan2(std::sqrt(h), std::sqrt(1 - h));
    auto bearing = [](double latA, double lonA, double latB, double lonB) {
        double y = std::sin(lonB - lonA) * std::cos(latB);
        double x = std::cos(latA) * std::sin(latB) -
                   std::sin(latA) * std::cos(latB) * std::cos(lonB - lonA);
        // Rounded to a billionth of a degree, so that a bearing a rounding
        // error away from north is north, then brought into [0, 360).
        double degrees = std::round(std::atan2(y, x) / kRadians * 1e9) / 1e9;
        if (degrees < 0) degrees += 360;
        return degrees >= 360 ? 0.0 : degrees + 0.0;  // no -0
    };
    m.bearing = bearing(lat1, lon1, lat2, lon2);
    m.backBearing = bearing(lat2, lon2, lat1, lon1);
    return m;
}

}  // namespace tarvel::tools
