// What the server knows before any request: the user's settings (place,
// offset, flux, kind, cutoffs, map colours), the world picture's page and the
// band sprites, and the figures made from them once (the cells' geometry, the
// base layer's picture). Nothing in it changes while the server runs.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "render/band_sprites.h"
#include "settings/settings.h"
#include "tools/companion/current_time.h"
#include "tools/companion/page_picture.h"

namespace tarvel::tools {

struct ServeInputs {
    Settings settings;                  // as read, or the program's start values
    std::string locationName;           // the settings' location; empty for none
    float latitude = 0, longitude = 0;  // degrees, west positive
    float utcOffset = 0;
    float flux = 0;  // the settings' flux; outside 65 to 999 when unusable
    // The bulletins tarvel-solar keeps, read again for each request that
    // needs them; none when there is no cache folder.
    std::optional<std::filesystem::path> solarCache;
    std::string kind = "MUF";
    std::array<float, 3> cutoffs{};
    bool cutoffsUsable = false;  // the settings' cutoffs increase
    PictureColours colours;
    std::array<Rgb, 3> bandColours{};  // band 1 to 3
    PageBytes world{};                 // the world picture's page
    BandSprites sprites;
    std::string cellsJson;         // /api/cells
    IndexedPicture worldPicture;   // the world picture as the program shows it, 640 x 400
    std::string worldPng;          // the same as a PNG
    std::optional<UtcMoment> now;  // --now, for runs that can be repeated; else the clock's
};

// The colours the page gives bands 1 to 3, from the map's own. The program
// tells bands apart by the density of value 1's dots, which a filled area
// cannot; so in mode 1 band 3 takes value 1's colour (its solid fill), band 2
// value 3's and band 1 value 3's halfway to white, none of them the land's
// value 2; in mode 2 two greys and white.
std::array<Rgb, 3> bandColoursOf(const PictureColours& colours);

// The settings (nullopt: the program's start values) and the world picture's
// bytes made ready; raises FileError when the picture is not a screen image.
ServeInputs serveInputs(const std::optional<Settings>& settings, const std::string& worldBytes,
                        const std::string& worldName);

}  // namespace tarvel::tools
