// Night shading by the sign of the sun's elevation at each pixel's place,
// the terminator where that sign changes, and a cross at home.
#include "tools/companion/greyline.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "console/screen_shape.h"
#include "model/conversions.h"
#include "tools/companion/frame_label.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// Keeps two fifths of each component and lifts green and blue, so white turns to 102, 110, 150 and
// black to a dark blue, still distinct from unshaded black.
Rgb nightOf(const Rgb& c) {
    auto dim = [](int v, int add) {
        return static_cast<std::uint8_t>(std::min(255, v * 2 / 5 + add));
    };
    return {dim(c.r, 0), dim(c.g, 8), dim(c.b, 48)};
}

// The page column (of 640) at the centre of picture column `x` of `width`.
double pageColumnAt(int x, int width) {
    // Pixel centres are used, so at a width of 1280 the first picture column lies at page column
    // 0.25.
    return (x + 0.5) * 640 / width;
}

// The centre of the page row that picture row `y` shows.
double pageRowCentre(int y, int height) {
    return pageRowAt(y, height) + 0.5;
}

}  // namespace

// Logarithmic in the distance from row 124 on both sides, with straight lines between rows 116 and
// 132, because the logarithm runs off to minus infinity at row 124 itself.
double pageRowLatitude(double y) {
    // Between rows 116 and 132 the map has only its rows 116, 124 and 132.
    const double north = rowToLatitude(116), middle = rowToLatitude(124),
                 south = rowToLatitude(132);
    if (y >= 116 && y <= 124) return north + (middle - north) * (y - 116) / 8;
    if (y > 124 && y <= 132) return middle + (south - middle) * (y - 124) / 8;
    // At row 24 the distance is 100, whose logarithm 4.605 gives about 78.9 degrees north. The
    // southern branch mirrors this with the sign turned.
    if (y < 116) return (std::log(124 - y) - 2.04849) / 0.0324159;
    return (std::log(y - 124) - 2.04849) / -0.0324159;
}

// Halves the range 0 to kMapRowsEnd 60 times, which relies on latitude falling as the row grows. A
// latitude beyond either end is driven to that end. Searching the forward function keeps the two
// in step if its pieces change.
double latitudePageRow(double latitude) {
    double row = 0;  // by search: rows run north to south
    for (double lo = 0, hi = kMapRowsEnd, k = 0; k < 60; ++k) {
        row = (lo + hi) / 2;
        (pageRowLatitude(row) > latitude ? lo : hi) = row;
    }
    return row;
}

// Column 316 is the zero meridian and a degree takes 1.7 columns: column 146 is 100 west, column
// 486 is -100, so 100 east. The 640 columns span about 376 degrees, so values beyond 180 either
// way occur at the edges.
double pageColumnLongitude(double x) {
    return (316.0 - x) / 1.7;
}

MapOverlay frameOverlay(const OverlayChoice& choice, const std::string& bytes,
                        const std::string& name, int mode) {
    MapOverlay overlay;
    if (choice.home) overlay.home = choice.homeAt;
    // The home mark needs no date, so a frame without a readable label still gets one.
    if (!choice.greyline) return overlay;
    std::optional<FrameLabel> label;
    // The label is read only when the date or the time was not given. What was given wins over the
    // label.
    if (!choice.date || !choice.localHours) label = frameLabel(bytes, mode);
    if (!label && (!choice.date || !choice.localHours))
        throw FileError{"'" + name +
                        "' shows no date and time on its label line; give --date and --time"};
    // The label is dereferenced only where an option is absent, and the throw above ensures it
    // exists then.
    const int month = choice.date ? choice.date->month : label->month;
    const int day = choice.date ? choice.date->day : label->day;
    const float local = choice.localHours ? *choice.localHours : label->localHours;
    // Hours before 0 or past 24 fall on the day before or after.
    overlay.sun = subSolarPoint(month, day, static_cast<double>(local - choice.utcOffset));
    return overlay;
}

void drawMapOverlay(IndexedPicture& picture, const MapOverlay& overlay) {
    // Taken before any colour is added, since all added positions count from it: with 8 colours
    // the night copies are 8 to 15, the terminator 16 and home 17. Pixels are bytes, so base may
    // be at most 127 for the last index to fit.
    const int base = static_cast<int>(picture.colours.size());
    for (int i = 0; i < base; ++i)
        picture.colours.push_back(nightOf(picture.colours[static_cast<std::size_t>(i)]));
    picture.colours.push_back({255, 200, 0});  // terminator
    picture.colours.push_back({255, 40, 40});  // home
    const int w = picture.width, h = picture.height;
    if (w <= 0 || h <= 0) return;
    auto at = [&](int x, int y) -> std::uint8_t& {
        return picture.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                               static_cast<std::size_t>(x)];
    };
    // Counts the rows above the legend; shading, terminator and home mark all stop there.
    int mapRows = 0;  // picture rows that show map rows of the page
    while (mapRows < h && pageRowAt(mapRows, h) < kMapRowsEnd) ++mapRows;

    if (overlay.sun) {
        // sin(elevation) = sin(phi) sin(delta) + cos(phi) cos(delta) cos(hour angle)
        const double sd = std::sin(overlay.sun->latitude * kRad);
        const double cd = std::cos(overlay.sun->latitude * kRad);
        // The sines and cosines are worked out once per row and per column, leaving one product
        // and one sum for each pixel.
        std::vector<double> rowSin(static_cast<std::size_t>(mapRows)),
            rowCos(static_cast<std::size_t>(mapRows)), colCos(static_cast<std::size_t>(w));
        for (int y = 0; y < mapRows; ++y) {
            double phi = pageRowLatitude(pageRowCentre(y, h)) * kRad;
            rowSin[static_cast<std::size_t>(y)] = std::sin(phi) * sd;
            rowCos[static_cast<std::size_t>(y)] = std::cos(phi) * cd;
        }
        // The cosine repeats every 360 degrees, so the hour angle needs no wrapping at the map's
        // edges.
        for (int x = 0; x < w; ++x)
            colCos[static_cast<std::size_t>(x)] = std::cos(
                (pageColumnLongitude(pageColumnAt(x, w)) - overlay.sun->longitudeWest) * kRad);
        // The whole day mask is filled before anything is painted, because the edge test looks at
        // the neighbours to the right and below. An elevation of exactly zero counts as day.
        std::vector<std::uint8_t> day(static_cast<std::size_t>(w) *
                                      static_cast<std::size_t>(mapRows));
        auto dayAt = [&](int x, int y) {
            return day[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                       static_cast<std::size_t>(x)];
        };
        for (int y = 0; y < mapRows; ++y)
            for (int x = 0; x < w; ++x)
                day[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                    static_cast<std::size_t>(x)] =
                    rowSin[static_cast<std::size_t>(y)] + rowCos[static_cast<std::size_t>(y)] *
                                                              colCos[static_cast<std::size_t>(x)] >=
                            0
                        ? 1
                        : 0;
        for (int y = 0; y < mapRows; ++y)
            for (int x = 0; x < w; ++x) {
                // Only the left or upper pixel of a differing pair is marked, which keeps the line
                // thin. The last column and last map row have no neighbour on that side to
                // compare.
                const bool edge = (x + 1 < w && dayAt(x + 1, y) != dayAt(x, y)) ||
                                  (y + 1 < mapRows && dayAt(x, y + 1) != dayAt(x, y));
                // Each pixel is repainted at most once here, so p still holds an original colour
                // when nightColour shifts it by base.
                std::uint8_t& p = at(x, y);
                if (edge)
                    p = static_cast<std::uint8_t>(terminatorColour(base));
                else if (!dayAt(x, y))
                    p = static_cast<std::uint8_t>(nightColour(p, base));
            }
    }

    // Drawn after the shading, so the cross keeps its own colours on the night side too.
    if (overlay.home) {
        // A cross with a dark rim, its arms a little over a cell long.
        const double px = (316.0 - 1.7 * overlay.home->longitude) * w / 640.0;
        const double row = latitudePageRow(overlay.home->latitude);
        const int cx = static_cast<int>(std::floor(px));
        int cy = 0;  // the first picture row that shows that page row
        while (cy + 1 < h && pageRowAt(cy, h) < static_cast<int>(row)) ++cy;
        // At a width of 640 the arm is 5 and thick 1; at 1280 they are 10 and 2. The minimums keep
        // the cross visible on small pictures.
        const int arm = std::max(3, w / 128), thick = std::max(1, w / 640);
        auto put = [&](int x, int y, int colour) {
            // Clips the cross at the picture's edges and above the legend, so a home near the
            // border is drawn in part.
            if (x >= 0 && x < w && y >= 0 && y < mapRows)
                at(x, y) = static_cast<std::uint8_t>(colour);
        };
        // The first pass lays the rim, one pixel wider on each side and longer at each end, and
        // the second covers its middle. At a width of 640 the rim's bars are 13 by 3 pixels and
        // the inner ones 11 by 1.
        for (int pass = 0; pass < 2; ++pass) {
            const int t = pass == 0 ? thick : thick - 1;
            const int colour = pass == 0 ? nightColour(0, base) : homeColour(base);
            const int a = pass == 0 ? arm + 1 : arm;
            for (int d = -a; d <= a; ++d)
                for (int k = -t; k <= t; ++k) {
                    put(cx + d, cy + k, colour);
                    put(cx + k, cy + d, colour);
                }
        }
    }
}

}  // namespace tarvel::tools
