// Maps and movies drawn by the program's own frame drawing on consoles of the
// batch front end (nothing shown), saved as the program saves them, under
// names the user chooses.
#pragma once

#include <functional>
#include <string>

#include "render/map_run.h"
#include "settings/settings.h"

namespace tarvel::tools {

// Draws `run` over WORLD1.PIC or WORLD2.PIC from `picturesDir` and writes the
// frames: frame 0 to `output`, frame k to BASE.k beside it (BASE: the name of
// `output` up to its first "."); for a movie, older frames numbered beyond the
// new ones are removed. Frames are computed `jobs` at a time (0: one per
// core) and written in order under temporary names beside their targets,
// synced once and put in place together at the end: a failed or killed run
// leaves the old files (temporary files of an earlier killed run are removed
// first). Gives the number of frames; raises FileError naming the file.
// `extras` may give each frame the flux of its own date, and a description
// (NAME.DES beside the map) saved with the frames.
struct FrameExtras {
    std::function<float(int month, int day)> fluxOfDate;  // empty: the run's flux
    std::string description;                              // empty: none written
};
int writeMapFiles(const Settings& settings, const MapRun& run, const std::string& picturesDir,
                  const std::string& output, int jobs, const FrameExtras& extras = {});

}  // namespace tarvel::tools
