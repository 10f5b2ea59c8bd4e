// Start-up, the main loop and the exit.
#include "app/main_loop.h"

#include <string>

#include "app/fatal_report.h"
#include "forms/form_clock.h"
#include "model/frame_prediction.h"
#include "render/band_sprites.h"
#include "settings/settings_file.h"

namespace tarvel {

// The order matters: defaults, then the settings file, then the command line's flux, and only then
// the geometry and sprites, which are made from the finished settings.
void startProgram(Program& p) {
    Console& con = p.con;
    con.softKeyF9 = std::string{'@', '\r'};
    p.settings = Settings{};
    p.currentMenuItem = 1;
    loadSettings(p.settings);
    // After loadSettings, or the file's flux could replace the one asked for.
    if (p.solarFluxAtStart) p.settings.solarFlux = *p.solarFluxAtStart;
    prepareMapGeometry(p.settings.latitude, p.settings.longitude);
    p.sprites = buildBandSprites(con, p.settings);
    present(con);  // the drawings show for a moment, until the menu
    FormClock clock = formClock(con, p.settings.utcOffset);
    p.mapFormDate = clock.date.substr(0, 5);
    std::string t = clock.time;
    // Leaves out the character between hours and minutes: a time such as 09:45 becomes 0945.
    p.mapFormTime = t.substr(0, 2) + t.substr(3, 2);
}

void runMenuChoice(Program& p, const ScreenTable& screens) {
    auto run = [&](void (*screen)(Program&)) {
        // A null entry in the table makes its menu item do nothing.
        if (screen != nullptr) screen(p);
    };
    // Retrieve and Watch may change the maps folder only while they run.
    auto runKeepingMapPath = [&](void (*screen)(Program&)) {
        p.savedMapPath = p.settings.mapPath;
        run(screen);
        // Skipped when the screen throws; a TarvelError then ends the program through runProgram,
        // so no later screen sees the changed path.
        p.settings.mapPath = p.savedMapPath;
    };
    switch (mainMenu(p)) {
        case 1:
            run(screens.makeMap);
            break;
        case 2:
            runKeepingMapPath(screens.retrieveMap);
            break;
        case 3:
            run(screens.makeMovie);
            break;
        case 4:
            runKeepingMapPath(screens.watchMovie);
            break;
        case 5:
            run(screens.setDefaults);
            // The screen may have changed the location, and the geometry was prepared for the old
            // one.
            prepareMapGeometry(p.settings.latitude, p.settings.longitude);
            break;
        case 6:
            runCommandInterpreter(p);
            break;
        case 7:
            // Never returns, so nothing falls through to the default case.
            exitProgram(p);
        default:
            break;
    }
}

void runProgram(Program& p, const ScreenTable& screens) {
    try {
        startProgram(p);
        while (true) runMenuChoice(p, screens);
    } catch (const TarvelError& e) {
        fatalReport(p.con, e);
    }
}

void exitProgram(Program& p) {
    setColours(p.con, 7, 0);
    textMode(p.con);
    clearScreen(p.con);
    present(p.con);
    // Thrown rather than calling exit, so that the stack unwinds and the console and front end are
    // destroyed in order.
    throw ProgramEnded{0};
}

}  // namespace tarvel
