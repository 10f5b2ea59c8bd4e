/*
 * Turns the user's settings and the world picture's bytes into the one ServeInputs value that
 * requests are answered from. serveInputs copies the settings, puts usable values in place of ones
 * it cannot use, loads the world picture through a console that draws to no screen, and renders
 * the cells' GeoJSON and the base layer's PNG as ready strings. The steps build on each other: the
 * map colours come before the band colours, and these before the GeoJSON, which quotes them.
 */
#include "tools/serve/serve_inputs.h"

#include "model/frame_prediction.h"
#include "render/map_frame.h"
#include "render/screen_image.h"
#include "tools/companion/batch_frontend.h"
#include "tools/companion/greyline.h"
#include "tools/companion/grid_geojson.h"
#include "tools/companion/number_format.h"
#include "tools/companion/picture_files.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace {

// Each byte gives two digits, the high four bits first: 190 is 0xbe, so a grey of 190 comes out as
// "#bebebe".
std::string hexColour(const Rgb& c) {
    constexpr const char* kDigits = "0123456789abcdef";
    std::string out = "#";
    for (std::uint8_t v : {c.r, c.g, c.b}) {
        out += kDigits[v >> 4];
        out += kDigits[v & 15];
    }
    return out;
}

// The cells' areas as polygons, in the generator's order, and the numbers
// the page's projection needs: the latitudes of page rows 116, 124 and 132,
// between which the map is linear, and the band colours.
std::string cellsGeoJson(const ServeInputs& in) {
    // Only each cell's place and grid position go into the features below, so this flux and kind
    // merely give mapCells something to work with.
    MapInputs any;
    any.flux = 100;
    any.kind = "MUF";
    std::string out = "{\"type\": \"FeatureCollection\", \"projection\": {\"row116\": " +
                      exactText(static_cast<float>(pageRowLatitude(116))) +
                      ", \"row124\": " + exactText(static_cast<float>(pageRowLatitude(124))) +
                      ", \"row132\": " + exactText(static_cast<float>(pageRowLatitude(132))) +
                      "}, \"bandColours\": [";
    for (std::size_t b = 0; b < 3; ++b)
        out += (b ? ", \"" : "\"") + hexColour(in.bandColours[b]) + "\"";
    out += "], \"features\": [\n";
    const std::vector<MapCell> cells = mapCells(any);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const MapCell& c = cells[i];
        // GeoJSON wants a closed ring, so the north-west corner is written both first and last:
        // five points for four corners.
        const CellArea a = cellArea(c.y, c.x);
        auto corner = [](float lon, float lat) {
            return "[" + coordinateText(lon) + ", " + coordinateText(lat) + "]";
        };
        out += "{\"type\": \"Feature\", \"properties\": {\"index\": " + std::to_string(i) + ", " +
               placeMembers(c.latitude, c.longitude) + ", \"y\": " + std::to_string(c.y) +
               ", \"x\": " + std::to_string(c.x) +
               "}, \"geometry\": {\"type\": \"Polygon\", \"coordinates\": [[" +
               corner(a.west, a.north) + ", " + corner(a.east, a.north) + ", " +
               corner(a.east, a.south) + ", " + corner(a.west, a.south) + ", " +
               corner(a.west, a.north) + "]]}}" + (i + 1 < cells.size() ? ",\n" : "\n");
    }
    return out + "]}\n";
}

}  // namespace

std::array<Rgb, 3> bandColoursOf(const PictureColours& colours) {
    const std::vector<Rgb> page = pageColours(colours);
    if (colours.mode == 2) return {Rgb{120, 120, 120}, Rgb{190, 190, 190}, page[1]};
    auto tint = [](const Rgb& c) {
        // The sum is made as an int, so it cannot overflow a byte: 170 gives (170 + 255) / 2 =
        // 212.
        auto half = [](std::uint8_t v) { return static_cast<std::uint8_t>((v + 255) / 2); };
        return Rgb{half(c.r), half(c.g), half(c.b)};
    };
    return {tint(page[3]), page[3], page[1]};
}

ServeInputs serveInputs(const std::optional<Settings>& settings, const std::string& worldBytes,
                        const std::string& worldName) {
    ServeInputs in;
    if (settings) {
        in.settings = *settings;
        in.locationName = settings->location;
    }
    const Settings& s = in.settings;
    in.latitude = s.latitude;
    in.longitude = s.longitude;
    in.utcOffset = s.utcOffset;
    in.flux = s.solarFlux;
    // Any other text in the settings leaves the "MUF" that ServeInputs starts with.
    if (s.chartKind == "HPF" || s.chartKind == "MUF" || s.chartKind == "FOT") in.kind = s.chartKind;
    in.cutoffs = {s.cutoff1, s.cutoff2, s.cutoff3};
    // Equal cutoffs count as unusable too: 7, 14, 14 is replaced by 7, 14, 21, and the flag stays
    // false to tell that the settings' own were not used.
    in.cutoffsUsable = s.cutoff1 < s.cutoff2 && s.cutoff2 < s.cutoff3;
    if (!in.cutoffsUsable) in.cutoffs = {7, 14, 21};
    in.colours.mode = s.displayMode == 2 ? 2 : 1;
    // The masks keep the values within the colour tables: a background of 17 becomes 1, and a
    // palette of 2 becomes 0.
    in.colours.background = static_cast<int>(s.mapBackground) & 15;
    in.colours.palette = static_cast<int>(s.mapPalette) & 1;
    in.bandColours = bandColoursOf(in.colours);

    BatchFrontEnd front;
    Console con(front);
    in.sprites = buildBandSprites(con, s);
    graphicsMode(con, pictureMode(s));
    if (loadScreenImageBytes(con, worldBytes) != LoadOutcome::Loaded)
        throw FileError{"'" + worldName + "' is not a screen image"};
    // The page is copied out because the console is local and ends with this function.
    in.world = con.graphics;
    in.cellsJson = cellsGeoJson(in);
    in.worldPicture = screenImagePicture(worldBytes, worldName, in.colours, 1, true);
    in.worldPng = pngBytes(in.worldPicture, {"WORLD.PIC", {}, "tarvel-serve"});
    return in;
}

}  // namespace tarvel::tools
