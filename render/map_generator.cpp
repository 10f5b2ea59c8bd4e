// The map generator: three nested counted loops over sunspot number, day
// number and UTC time; each frame drawn over the world picture (read once),
// then saved. Saved frames are staged under temporary names and put in place
// together (with the files staged before the run) when the run ends; after a
// saved movie the older frames that would follow the new ones are removed, so
// the files on disk are exactly the new movie. A run whose first frame cannot
// be saved puts nothing in place.
#include "render/map_generator.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "console/error.h"
#include "files/file_services.h"
#include "model/conversions.h"
#include "render/map_frame.h"
#include "render/movie_files.h"
#include "render/screen_image.h"

namespace tarvel {
namespace {

bool isMovieName(const std::string& saveName) {
    std::size_t dot = saveName.find('.');
    if (dot == std::string::npos) return false;
    std::string ext = saveName.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == "MOV";
}

}  // namespace

RunResult putResult(CommitEnd put, const std::string& folder, const std::filesystem::path& failed) {
    RunResult result;
    if (put == CommitEnd::Done) return result;
    result.end = put == CommitEnd::NotRemoved ? RunEnd::RemoveFailed : RunEnd::SaveFailed;
    result.failedFile = folder + failed.filename().string();
    result.oldFilesStay = put == CommitEnd::NotWritten;
    return result;
}

void loadWorldPicture(Console& con, const Settings& settings) {
    int mode = pictureMode(settings);
    graphicsMode(con, mode);
    if (mode == 1)
        setMapColours(con, wholeNumber(settings.mapBackground), wholeNumber(settings.mapPalette));
    raiseLoadError(loadScreenImage(con, mode == 1 ? "WORLD1.PIC" : "WORLD2.PIC"),
                   site::WorldPicture);
}

RunResult generateMaps(Console& con, const Settings& settings, const BandSprites& sprites,
                       MapRun run) {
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

    // The save folder is listed once for a run that saves, not once a new
    // frame; a map without a save name lists nothing.
    std::optional<FolderCatalog> catalog;
    if (!run.saveName.empty()) catalog.emplace(settings.mapPath);
    RunResult result;
    int k = 0;
    MovieFiles movie;
    movie.files = std::move(run.staged);
    auto finish = [&](RunEnd end) {
        result.end = end;
        result.framesSaved = k;
        std::filesystem::path failed;
        if (end == RunEnd::SaveFailed) {  // nothing changes: the old files stay
            result.framesSaved = 0;
            if (!abandonMovieFiles(movie, &failed)) {
                result.oldFilesStay = false;
                result.failedFile = settings.mapPath + failed.filename().string();
            }
            return result;
        }
        // A run stopped before its first frame still puts the description in place.
        if (!isMovieName(run.saveName)) movie.frames = 0;
        CommitEnd put = finishMovieFiles(movie, true, failed);
        if (put == CommitEnd::Done) return result;
        RunResult failure = putResult(put, settings.mapPath, failed);
        if (failure.end == RunEnd::RemoveFailed) failure.framesSaved = k;
        return failure;
    };

    std::optional<RunEnd> stopped;
    forEachFrame(settings, run, [&](const FrameTime& time) {
        if (drawMapFrame(con, settings, sprites, worldPage, time) == FrameEnd::Escaped) {
            stopped = RunEnd::Escaped;
            return false;
        }
        if (!run.saveName.empty()) {
            std::string file = settings.mapPath + movieFrameName(run.saveName, singleMap ? 0 : k);
            std::optional<std::filesystem::path> host = hostPathForCreate(file);
            if (k == 0 && host) {
                // Saved frames go to the folder of the first frame's host path.
                FileSet staged = std::move(movie.files);
                movie = startMovieFiles(host->parent_path(), run.saveName);
                movie.files = std::move(staged);
            }
            if (!host || !addMovieFrame(movie, *host, screenImageBytes(con))) {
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
