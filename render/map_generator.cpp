// The map generator: three nested counted loops over sunspot number, day
// number and UTC time; each frame drawn over the world picture (read once)
// and then saved. After a saved movie the older frames that would follow the new
// ones are removed, so the files on disk are exactly the new movie.
#include "render/map_generator.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "model/conversions.h"
#include "render/map_frame.h"
#include "render/screen_image.h"
#include "settings/file_services.h"
#include "shell/error.h"

namespace tarvel {
namespace {

int pictureMode(const Settings& settings) {
    return settings.displayMode == 2 ? 2 : 1;
}

std::string baseName(const std::string& saveName) {
    return saveName.substr(0, saveName.find('.'));
}

std::string numberedFrame(const Settings& settings, const std::string& base, int k) {
    return settings.mapPath + base + "." + std::to_string(k);
}

bool isMovieName(const std::string& saveName) {
    std::size_t dot = saveName.find('.');
    if (dot == std::string::npos) return false;
    std::string ext = saveName.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == "MOV";
}

// Removes base.k, base.(k+1), ... while they exist; the first that cannot be
// removed is named in the result.
RunResult removeOlderFrames(const Settings& settings, const std::string& saveName, int firstStale,
                            RunResult result) {
    std::string base = baseName(saveName);
    for (int k = firstStale;; ++k) {
        std::string name = numberedFrame(settings, base, k);
        std::optional<std::filesystem::path> host = findHostPath(name);
        std::error_code ec;
        if (!host || !std::filesystem::is_regular_file(*host, ec)) break;
        if (!std::filesystem::remove(*host, ec) || ec) {
            if (result.end != RunEnd::SaveFailed) {
                result.end = RunEnd::RemoveFailed;
                result.failedFile = name;
            }
            break;
        }
    }
    return result;
}

}  // namespace

void loadWorldPicture(Console& con, const Settings& settings) {
    int mode = pictureMode(settings);
    graphicsMode(con, mode);
    if (mode == 1)
        setMapColours(con, wholeNumber(settings.mapBackground), wholeNumber(settings.mapPalette));
    LoadOutcome outcome = loadScreenImage(con, mode == 1 ? "WORLD1.PIC" : "WORLD2.PIC");
    if (outcome == LoadOutcome::NotFound) raiseError(53, site::WorldPicture);
    if (outcome == LoadOutcome::NotAnImage) raiseError(54, site::WorldPicture);
}

RunResult generateMaps(Console& con, const Settings& settings, const BandSprites& sprites,
                       const MapRun& run) {
    const bool singleMap = isSingleMap(run);

    int mode = pictureMode(settings);
    graphicsMode(con, mode);
    if (mode == 1)
        setMapColours(con, wholeNumber(settings.mapBackground), wholeNumber(settings.mapPalette));
    clearScreen(con);
    // The picture is read once; each frame starts from its page.
    loadWorldPicture(con, settings);
    const PageBytes worldPage = con.graphics;
    clearScreen(con);

    // The save folder is listed once for the run, not once a new frame.
    const FolderCatalog catalog(settings.mapPath);
    RunResult result;
    int k = 0;
    const std::string base = baseName(run.saveName);
    auto finish = [&](RunEnd end) {
        result.end = end;
        result.framesSaved = k;
        if (k > 0 && isMovieName(run.saveName))
            result = removeOlderFrames(settings, run.saveName, k, result);
        return result;
    };

    std::optional<RunEnd> stopped;
    forEachFrame(settings, run, [&](const FrameTime& time) {
        if (drawMapFrame(con, settings, sprites, worldPage, time) == FrameEnd::Escaped) {
            stopped = RunEnd::Escaped;
            return false;
        }
        if (!run.saveName.empty()) {
            std::string file = (singleMap || k == 0) ? settings.mapPath + run.saveName
                                                     : numberedFrame(settings, base, k);
            if (!saveScreenImage(con, file)) {
                result.failedFile = file;
                stopped = RunEnd::SaveFailed;
                return false;
            }
            ++k;
        }
        return true;
    });
    if (stopped) return finish(*stopped);
    return finish(RunEnd::Completed);
}

}  // namespace tarvel
