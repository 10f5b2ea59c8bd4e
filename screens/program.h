// The record the screens share, from start to exit, and the main menu's items
// that are no screens of their own.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "console/error.h"
#include "render/band_sprites.h"
#include "screens/catalog.h"
#include "settings/settings.h"

namespace tarvel {

struct Program {
    explicit Program(Console& c) : con(c) {}
    Console& con;
    Settings settings;
    BandSprites sprites;
    Catalog mapCatalog;
    Catalog movieCatalog;
    int currentMenuItem = 1;
    std::string mapFormDate;  // "mm-dd", the Make a map screen's date
    std::string mapFormTime;  // "hhmm"
    std::string savedMapPath;
    int mapSelection = 1;
    int movieSelection = 1;
    // The last error the trap resumed (the movie player's frame load).
    int lastErrorCode = 0;
    int lastErrorSite = 0;
    // Stands in for the settings' solar flux from the start (tarvel --flux today).
    std::optional<float> solarFluxAtStart;
};

int mainMenu(Program& program);
void paintMenuItems(Program& program);
// Item 6: the system's command interpreter, until the user leaves it.
void runCommandInterpreter(Program& program);

// The error trap resumed `error`: kept for the screen that inspects it.
inline void recordResumedError(Program& program, const TarvelError& error) {
    program.lastErrorCode = error.number;
    program.lastErrorSite = error.site;
}

}  // namespace tarvel
