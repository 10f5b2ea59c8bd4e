// Retrieve a map: the scan of mapPath, the list screen with its directory line,
// a chosen map shown full screen until a key, and F10 to search another directory.
#include "screens/retrieve_map.h"

#include <string>

#include "forms/validation.h"
#include "render/screen_image.h"
#include "screens/catalog_screen.h"

namespace tarvel {
namespace {

// Shows the map until a key; any other outcome than Loaded leaves the page in graphics mode.
LoadOutcome showMap(Program& p, const std::string& name) {
    selectMapScreen(p);
    LoadOutcome outcome = loadScreenImage(p.con, p.settings.mapPath + name + ".MAP");
    if (outcome == LoadOutcome::Loaded) waitForKey(p.con);
    return outcome;
}

void reportUnloadable(Program& p, const std::string& name, LoadOutcome outcome) {
    drawCatalogScreen(p, "RETRIEVE A TARVEL");
    drawCatalogPage(p.con, p.settings, p.mapCatalog, CatalogKind::Map, p.mapSelection);
    std::string file = "'" + name + ".MAP'";
    std::string notice = outcome == LoadOutcome::NotFound ? file + " is no longer in the directory"
                         : outcome == LoadOutcome::Unreadable ? file + " cannot be read"
                                                              : file + " is not a Tarvel file";
    showMessage(p.con, p.settings, notice);
}

}  // namespace

void retrieveMap(Program& p) {
    const CatalogScreen screen{CatalogKind::Map, "RETRIEVE A TARVEL",
                               "Please wait while I scan the directory for maps",
                               "There are no Tarvels in the selected directory.", true};
    runCatalogScreen(p, screen, p.mapCatalog, p.mapSelection, [&p](const std::string& name) {
        LoadOutcome outcome = showMap(p, name);
        if (outcome != LoadOutcome::Loaded) reportUnloadable(p, name, outcome);
        return AfterChoice::BackToList;
    });
}

}  // namespace tarvel
