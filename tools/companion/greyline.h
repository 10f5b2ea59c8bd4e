// Day and night on an exported map: the night side shaded, the terminator
// drawn, and a mark at the user's location. Drawn on the picture only, at any
// picture size that shows the whole 640 x 200 page (rows as pageRowAt has
// them), never on the page or the saved map.
#pragma once

#include <optional>
#include <string>

#include "tools/companion/arguments.h"
#include "tools/companion/page_picture.h"
#include "tools/companion/solar_position.h"

namespace tarvel::tools {

struct MapOverlay {
    std::optional<SubSolarPoint> sun;  // shade the night side and draw the terminator
    std::optional<LatLon> home;        // mark this place
};

// Map rows below this page row hold the legend and the labels: never shaded.
inline constexpr int kMapRowsEnd = 175;

// The latitude the world picture shows at page row `y` (0 to 200, fractions
// allowed) and the longitude (degrees west) at page column `x` of 640.
double pageRowLatitude(double y);
// The page row (0 to kMapRowsEnd, fractions given) at which the map shows `latitude`;
// the ends for latitudes beyond them.
double latitudePageRow(double latitude);
double pageColumnLongitude(double x);

// Adds a night copy of each of the picture's colours, then the terminator's
// and the home mark's colours (always, so every frame of a movie has the same
// colours), and draws what `overlay` asks for.
void drawMapOverlay(IndexedPicture& picture, const MapOverlay& overlay);

// What the user asked for on the command line; the date and time of each
// frame come from its label line unless given.
struct OverlayChoice {
    bool greyline = false, home = false;
    std::optional<CalendarDate> date;
    std::optional<float> localHours;
    float utcOffset = 0;  // local time = UTC + utcOffset
    LatLon homeAt{0, 0};
};

// The overlay of one frame (the screen image `bytes` of file `name` on a page
// of `mode`). Raises FileError naming the file when the greyline needs a date
// or time that neither the label line nor the options give.
MapOverlay frameOverlay(const OverlayChoice& choice, const std::string& bytes,
                        const std::string& name, int mode);

// Where the colours drawMapOverlay adds lie, for a picture that had `base`.
inline int nightColour(int value, int base) {
    return base + value;
}
inline int terminatorColour(int base) {
    return 2 * base;
}
inline int homeColour(int base) {
    return 2 * base + 1;
}

}  // namespace tarvel::tools
