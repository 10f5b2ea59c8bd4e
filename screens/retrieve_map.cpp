// Retrieve a map: the scan of mapPath, the list screen with its directory line,
// a chosen map shown full screen until a key, and F10 to search another directory.
#include "screens/retrieve_map.h"

#include <string>

#include "forms/field_editor.h"
#include "forms/validation.h"
#include "render/screen_image.h"
#include "shell/screen_frame.h"

namespace tarvel {
namespace {

constexpr const char* kHints =
    "Esc - return to main menu                                F10 - change directory";

void drawListScreen(Program& p) {
    Console& con = p.con;
    const Settings& s = p.settings;
    textMode(con);
    drawScreenFrame(con, s, "RETRIEVE A TARVEL", 32, kHints);
    setPairColours(con, s.footerColours);
    locate(con, 23, 1);
    std::string path = s.mapPath.substr(0, 61);  // a longer path would run off the row
    if (path.size() < 60) path.resize(60, ' ');
    printText(con, "Current Directory: " + path, false);
    setColours(con, 7, 0);
}

// Edits the directory on the directory line; the text is used whatever key ends the edit.
void changeDirectory(Program& p) {
    std::string path = p.settings.mapPath;
    editField(p.con, p.settings, path, 23, 20, 15);
    if (path.empty() || path.back() != '\\') path += '\\';
    p.settings.mapPath = path;
    setColours(p.con, 7, 0);
}

// Shows the map until a key; any other outcome than Loaded leaves the page in graphics mode.
LoadOutcome showMap(Program& p, const std::string& name) {
    Console& con = p.con;
    const Settings& s = p.settings;
    if (wholeNumber(s.displayMode) == 1) {
        graphicsMode(con, 1);
        setMapColours(con, wholeNumber(s.mapBackground), wholeNumber(s.mapPalette));
    } else {
        graphicsMode(con, 2);
    }
    LoadOutcome outcome = loadScreenImage(con, s.mapPath + name + ".MAP");
    if (outcome == LoadOutcome::Loaded) waitForKey(con);
    return outcome;
}

void reportUnloadable(Program& p, const std::string& name, LoadOutcome outcome) {
    drawListScreen(p);
    drawCatalogPage(p.con, p.settings, p.mapCatalog, CatalogKind::Map, p.mapSelection);
    std::string file = "'" + name + ".MAP'";
    showMessage(p.con, p.settings,
                outcome == LoadOutcome::NotFound ? file + " is no longer in the directory"
                                                 : file + " is not a Tarvel file");
}

}  // namespace

void retrieveMap(Program& p) {
    Console& con = p.con;
    while (true) {
        clearScreen(con);
        setPairColours(con, p.settings.textColours);
        locate(con, 8, 15);
        printText(con, "Please wait while I scan the directory for maps", true);
        scanCatalog(p.mapCatalog, CatalogKind::Map, p.settings);
        if (p.mapCatalog.count == 0) {
            locate(con, 8, 15);
            printText(con, "There are no Tarvels in the selected directory.", true);
            locate(con, 10, 25);
            printText(con, "<press any key to continue>", true);
            waitForKey(con);
            return;
        }
        locate(con, 8, 15);
        printText(con, std::string(47, ' '), true);
        p.mapSelection = 1;

        bool rescan = false;
        while (!rescan) {
            drawListScreen(p);
            switch (chooseFromCatalog(con, p.settings, p.mapCatalog, CatalogKind::Map,
                                      p.mapSelection)) {
                case CatalogChoice::Leave:
                    return;
                case CatalogChoice::ChangeDirectory:
                    changeDirectory(p);
                    rescan = true;
                    break;
                case CatalogChoice::Chosen: {
                    const std::string& name =
                        p.mapCatalog.entries[static_cast<std::size_t>(p.mapSelection - 1)].name;
                    LoadOutcome outcome = showMap(p, name);
                    if (outcome != LoadOutcome::Loaded) reportUnloadable(p, name, outcome);
                    break;
                }
            }
        }
    }
}

}  // namespace tarvel
