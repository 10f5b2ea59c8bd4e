// The list screen that Retrieve a map and Watch a movie share: the scan with its
// waiting text, the frame with the directory line, the catalog, and F10 to
// search another directory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "screens/catalog.h"
#include "screens/program.h"

namespace tarvel {

struct CatalogScreen {
    CatalogKind kind;
    std::string_view title;     // header title, from column 32
    std::string_view waitText;  // shown at row 8, column 15 while scanning
    std::string_view noneText;  // shown there when nothing is found
    bool textColoursWhileScanning;
};

// What the chosen entry's action asks for next.
enum class AfterChoice { BackToList, LeaveScreen };

// Runs the list screen until Esc, a scan that finds nothing, or an action that
// leaves the screen. `selection` is the caller's selection of this catalog.
void runCatalogScreen(Program& p, const CatalogScreen& screen, Catalog& catalog, int& selection,
                      const std::function<AfterChoice(const std::string& name)>& chosen);

// Draws the list screen's frame and directory line (text mode, cleared).
void drawCatalogScreen(Program& p, std::string_view title);

// Selects the graphics mode maps are shown in: mode 1 with the current map
// colours when displayMode is 1, mode 2 otherwise.
void selectMapScreen(Program& p);

}  // namespace tarvel
