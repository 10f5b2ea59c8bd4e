// The list screen shared by Retrieve a map and Watch a movie.
#include "screens/catalog_screen.h"

#include "forms/field_editor.h"
#include "screens/screen_frame.h"

namespace tarvel {
namespace {

// Runs the list screen as two nested loops: the outer one scans the directory, the inner one
// redraws the screen and acts on each choice. Changing the directory ends the inner loop so that
// the new folder is scanned. The directory lives in p.settings.mapPath, which the scan, the
// directory line and the edit share.
constexpr std::string_view kHints =
    "Esc - return to main menu                                F10 - change directory";

// Edits the directory on the directory line; the text is used whatever key ends the edit.
void changeDirectory(Program& p) {
    std::string path = p.settings.mapPath;
    // Column 20 is the first one after the 19 characters of "Current Directory: ", so the edit
    // lies over the path already shown.
    editField(p.con, p.settings, path, 23, 20, 15);
    // File names and patterns are appended straight to mapPath, so it has to end in a backslash;
    // an empty entry becomes a lone backslash.
    if (path.empty() || path.back() != '\\') path += '\\';
    p.settings.mapPath = path;
    setColours(p.con, 7, 0);
}

// Scans with the waiting text; false (after the notice and a key) when nothing is found.
bool scanWithNotice(Program& p, const CatalogScreen& screen, Catalog& catalog) {
    Console& con = p.con;
    clearScreen(con);
    if (screen.textColoursWhileScanning) setPairColours(con, p.settings.textColours);
    locate(con, 8, 15);
    printText(con, screen.waitText, true);
    scanCatalog(catalog, screen.kind, p.settings);
    if (catalog.count == 0) {
        locate(con, 8, 15);
        printText(con, screen.noneText, true);
        locate(con, 10, 25);
        printText(con, "<press any key to continue>", true);
        waitForKey(con);
        return false;
    }
    locate(con, 8, 15);
    printText(con, std::string(screen.waitText.size(), ' '), true);
    return true;
}

}  // namespace

void drawCatalogScreen(Program& p, std::string_view title) {
    Console& con = p.con;
    const Settings& s = p.settings;
    textMode(con);
    drawScreenFrame(con, s, title, 32, kHints);
    setPairColours(con, s.footerColours);
    locate(con, 23, 1);
    std::string path = s.mapPath.substr(0, 61);  // a longer path would run off the row
    // 19 characters of label and 60 of path fill 79 columns; the cut above allows at most 80.
    if (path.size() < 60) path.resize(60, ' ');
    printText(con, "Current Directory: " + path, false);
    setColours(con, 7, 0);
}

void runCatalogScreen(Program& p, const CatalogScreen& screen, Catalog& catalog, int& selection,
                      const std::function<AfterChoice(const std::string& name)>& chosen) {
    while (true) {
        // An empty scan leaves the screen even right after a directory change, and mapPath keeps
        // the new directory.
        if (!scanWithNotice(p, screen, catalog)) return;
        // An old selection could lie beyond the end of the new list.
        selection = 1;
        bool rescan = false;
        while (!rescan) {
            drawCatalogScreen(p, screen.title);
            switch (chooseFromCatalog(p.con, p.settings, catalog, screen.kind, selection)) {
                case CatalogChoice::Leave:
                    return;
                case CatalogChoice::ChangeDirectory:
                    changeDirectory(p);
                    rescan = true;
                    break;
                case CatalogChoice::Chosen: {
                    // The scan found something and the chooser clamps, so selection - 1 is a valid
                    // index. The reference points into the catalog, so it follows any change to
                    // that entry while the action runs.
                    const std::string& name =
                        catalog.entries[static_cast<std::size_t>(selection - 1)].name;
                    if (chosen(name) == AfterChoice::LeaveScreen) return;
                    break;
                }
            }
        }
    }
}

void selectMapScreen(Program& p) {
    const Settings& s = p.settings;
    if (wholeNumber(s.displayMode) == 1) {
        graphicsMode(p.con, 1);
        setMapColours(p.con, wholeNumber(s.mapBackground), wholeNumber(s.mapPalette));
    } else {
        graphicsMode(p.con, 2);
    }
}

}  // namespace tarvel
