// The catalog of saved maps and movies in mapPath, with their descriptions,
// drawn as a paged list of 14 entries; and the one-line description files.
#pragma once

#include <array>
#include <string>

#include "console/console.h"
#include "files/file_set.h"
#include "settings/settings.h"

namespace tarvel {

enum class CatalogKind { Map, Movie };

struct CatalogEntry {
    std::string name;         // base name of the listed file
    std::string description;  // exactly 60 characters
};

inline constexpr int kCatalogRoom = 100;

struct Catalog {
    std::array<CatalogEntry, kCatalogRoom> entries;  // entries[0] is entry 1
    int count = 0;
    bool leftOut = false;  // the directory held more matching files than there is room for
};

enum class CatalogChoice { Chosen, ChangeDirectory, Leave };

void scanCatalog(Catalog& catalog, CatalogKind kind, const Settings& settings);
void drawCatalogPage(Console& con, const Settings& settings, const Catalog& catalog,
                     CatalogKind kind, int selection);
CatalogChoice chooseFromCatalog(Console& con, const Settings& settings, const Catalog& catalog,
                                CatalogKind kind, int& selection);
void waitForKey(Console& con);

// Writes `description` as a description file (one line, CR LF, end-of-file byte).
// Returns false when the file cannot be written.
bool writeDescriptionFile(const std::string& path, const std::string& description);
// Stages the description file in `staged`, to go in place with its map or movie.
bool stageDescriptionFile(FileSet& staged, const std::string& path, const std::string& description);
// The first line of a description file; empty when it has none or cannot be read.
std::string readDescriptionFile(const std::string& path);

}  // namespace tarvel
