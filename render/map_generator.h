// The map generator: draws the frames of one MapRun over the world picture and
// saves them.
#pragma once

#include <filesystem>
#include <string>

#include "console/console.h"
#include "render/band_sprites.h"
#include "render/map_run.h"
#include "settings/settings.h"

namespace tarvel {

enum class RunEnd { Completed, Escaped, SaveFailed, RemoveFailed };

struct RunResult {
    RunEnd end = RunEnd::Completed;
    int framesSaved = 0;
    std::string failedFile;    // the file that could not be written or removed
    bool oldFilesStay = true;  // on SaveFailed: nothing of the save was put in place
};

// What putting a run's files in place with `put` came to: Completed, or the
// failure, with the failed file named in `folder` (a DOS path).
RunResult putResult(CommitEnd put, const std::string& folder, const std::filesystem::path& failed);

// Draws and saves the run. The files staged with it go in place with its
// frames, or are dropped: either way, when it returns the run holds no file
// and no folder lock.
RunResult generateMaps(Console& con, const Settings& settings, const BandSprites& sprites,
                       MapRun run);
// Selects the mode of displayMode and loads WORLD1.PIC or WORLD2.PIC; raises
// when the picture cannot be loaded.
void loadWorldPicture(Console& con, const Settings& settings);

}  // namespace tarvel
