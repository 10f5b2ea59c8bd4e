// Maps and time movies drawn by the program's own generator on a headless
// console, saved as the program saves them, under names the user chooses.
#pragma once

#include <string>

#include "render/map_run.h"
#include "settings/settings.h"

namespace tarvel::tools {

// Draws `run` over WORLD1.PIC or WORLD2.PIC from `picturesDir` and writes the
// frames: frame 0 to `output`, frame k to BASE.k beside it (BASE: the name of
// `output` up to its first "."); older frames numbered beyond the new ones are
// removed. Gives the number of frames; raises FileError naming the file.
int writeMapFiles(const Settings& settings, const MapRun& run, const std::string& picturesDir,
                  const std::string& output);

}  // namespace tarvel::tools
