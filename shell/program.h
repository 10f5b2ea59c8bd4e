// The program's records that live from start to exit, start-up and the main loop.
#pragma once

#include <string>

#include "render/band_sprites.h"
#include "screens/catalog.h"
#include "settings/settings.h"
#include "shell/console.h"
#include "shell/error.h"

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
};

// The screens the main loop runs.
struct ScreenTable {
    void (*makeMap)(Program&) = nullptr;
    void (*retrieveMap)(Program&) = nullptr;
    void (*makeMovie)(Program&) = nullptr;
    void (*watchMovie)(Program&) = nullptr;
    void (*setDefaults)(Program&) = nullptr;
};

// Start-up and the main loop; ends only by throwing ProgramEnded.
[[noreturn]] void runProgram(Program& program, const ScreenTable& screens);
// Start-up steps 1 to 8.
void startProgram(Program& program);
// One pass of the main loop: the menu and the chosen item.
void runMenuChoice(Program& program, const ScreenTable& screens);

int mainMenu(Program& program);
void paintMenuItems(Program& program);
void runCommandInterpreter(Program& program);
[[noreturn]] void exitProgram(Program& program);

// The error trap: true when the error is resumed (recorded in lastErrorCode
// and lastErrorSite); otherwise the fatal report ends the program.
bool isResumable(const TarvelError& error);
void recordResumedError(Program& program, const TarvelError& error);
[[noreturn]] void fatalReport(Console& con, const TarvelError& error);

}  // namespace tarvel
