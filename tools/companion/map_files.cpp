// A run's frames drawn in parallel, each thread on a console of its own and
// writing each frame it draws under a temporary name in the target folder
// (staged unsynced as a movie's frames are). After the last one they are
// synced once and go in place, in order, as one file set.
#include "tools/companion/map_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "files/file_set.h"
#include "model/conversions.h"
#include "render/band_sprites.h"
#include "render/map_frame.h"
#include "render/movie_files.h"
#include "render/screen_image.h"
#include "screens/catalog.h"
#include "tools/companion/batch_frontend.h"
#include "tools/companion/input_files.h"
#include "tools/companion/movie_frames.h"
#include "tools/companion/page_picture.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace fs = std::filesystem;

namespace {

int threadCount(int jobs) {
    if (jobs > 0) return jobs;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The world picture's page as loadWorldPicture leaves it.
PageBytes worldPage(const Settings& settings, const std::string& picture,
                    const std::string& picturePath) {
    BatchFrontEnd front;
    Console con(front);
    graphicsMode(con, pictureMode(settings));
    loadScreenImageFile(con, picture, picturePath);
    return con.graphics;
}

// One frame as a thread left it: staged under a temporary name, or why not.
struct FrameOutcome {
    FileSet staged;
    bool unwritten = false;
    std::string reason;  // the system's, when unwritten
    std::exception_ptr error;
};

// Draws the frames of `times` and stages each for `paths[i]` as soon as it is
// drawn, `jobs` threads each taking every jobs-th frame; the threads stop
// after the first frame that fails.
std::vector<FrameOutcome> drawAndStage(const Settings& settings, const BandSprites& sprites,
                                       const PageBytes& world, const std::vector<FrameTime>& times,
                                       const std::vector<fs::path>& paths,
                                       const std::shared_ptr<FolderLock>& lock, int jobs) {
    std::vector<FrameOutcome> frames(times.size());
    const auto threads = std::min<std::size_t>(static_cast<std::size_t>(jobs),
                                               std::max<std::size_t>(times.size(), 1));
    std::atomic<bool> stop{false};
    auto work = [&](std::size_t first) {
        BatchFrontEnd front;
        Console con(front);
        for (std::size_t i = first; i < times.size() && !stop; i += threads) {
            try {
                drawMapFrame(con, settings, sprites, world, times[i]);
                MovieFiles one;
                one.files.lock = lock;  // a frame staged elsewhere is refused
                if (!addMovieFrame(one, paths[i], screenImageBytes(con))) {
                    frames[i].unwritten = true;
                    frames[i].reason = std::strerror(errno);
                    stop = true;
                }
                frames[i].staged = std::move(one.files);
            } catch (...) {
                frames[i].error = std::current_exception();
                stop = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (std::thread& t : pool) t.join();
    return frames;
}

}  // namespace

int writeMapFiles(const Settings& settings, const MapRun& run, const std::string& picturesDir,
                  const std::string& output, int jobs, const FrameExtras& extras) {
    const char* pictureName = settings.displayMode == 2 ? "WORLD2.PIC" : "WORLD1.PIC";
    std::string picturePath = (fs::path(picturesDir) / pictureName).string();
    const PageBytes world = worldPage(settings, readInputFile(picturePath), picturePath);
    BatchFrontEnd front;
    Console con(front);
    const BandSprites sprites = buildBandSprites(con, settings);

    const std::optional<fs::path> followed = followedTarget(fs::absolute(output));
    if (!followed)
        throw FileError{"cannot write '" + output + "': " + std::strerror(errno) +
                        " (a link another user made in a shared folder); the old files stay"};
    const fs::path& target = *followed;
    const fs::path folder = target.parent_path();
    std::error_code ec;
    if (fs::is_directory(target, ec)) throw FileError{"'" + output + "' is a directory"};
    const std::string name = target.filename().string();

    std::vector<FrameTime> times;
    forEachFrame(settings, run, [&](const FrameTime& time) {
        times.push_back(time);
        return true;
    });
    if (times.empty()) throw FileError{"the times given make no map"};
    if (extras.fluxOfDate) {
        for (FrameTime& time : times) {
            const MonthDay date = dayNumberToDate(time.dayNumber);
            time.sunspot = fluxToSunspot(extras.fluxOfDate(date.month, date.day));
        }
    }
    std::vector<fs::path> paths;
    for (std::size_t k = 0; k < times.size(); ++k) {
        paths.push_back(folder / movieFrameName(name, static_cast<int>(k)));
        refuseOwnInput(paths.back().string());
    }

    // Every frame is staged in the target's folder, under its lock (taking it
    // finishes what a killed run left there).
    const std::shared_ptr<FolderLock> lock = lockFolder(folder, true);
    if (!lock)
        throw FileError{"cannot write '" + output + "': " + std::strerror(errno) +
                        "; the old files stay"};
    std::vector<FrameOutcome> frames =
        drawAndStage(settings, sprites, world, times, paths, lock, threadCount(jobs));
    // The frames go in place in order; the first that failed drops them all.
    MovieFiles movie = startMovieFiles(folder, name);
    std::string why;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        FrameOutcome& f = frames[k];
        if (why.empty() && f.error) {
            try {
                std::rethrow_exception(f.error);
            } catch (const std::exception& e) {
                why = std::string("the map could not be drawn (") + e.what() + ")";
            }
        } else if (why.empty() && f.unwritten) {
            why = "cannot write '" + paths[k].string() + "': " + f.reason + "; the old files stay";
        }
        for (StagedFile& s : f.staged.staged) movie.files.staged.push_back(std::move(s));
        if (!movie.files.lock) movie.files.lock = f.staged.lock;
    }
    movie.frames = static_cast<int>(frames.size());
    if (why.empty() && !extras.description.empty()) {
        const std::string described = folder / (name.substr(0, name.find('.')) + ".DES");
        if (!stageDescriptionFile(movie.files, described, extras.description))
            why = "cannot write '" + described + "'";
    }
    if (!why.empty()) {
        fs::path unrestored;
        if (!abandonMovieFiles(movie, &unrestored))
            why += "; '" + unrestored.string() + "' could not be put back as it was";
        throw FileError{why};
    }

    // A single map replaces its file; a movie also drops the older frames beyond its own.
    if (isSingleMap(run)) movie.frames = 0;
    fs::path failed;
    switch (finishMovieFiles(movie, false, failed)) {
        case CommitEnd::NotWritten:
            throw FileError{"cannot write '" + failed.string() + "': " + std::strerror(errno) +
                            "; the old files stay"};
        case CommitEnd::NotRestored:
            throw FileError{"'" + failed.string() +
                            "' was written in place and could not be put back as it was: " +
                            std::strerror(errno)};
        case CommitEnd::NotRemoved:
            throw FileError{"cannot remove the older frame '" + failed.string() +
                            "': " + std::strerror(errno) + "; the movie plays its " +
                            std::to_string(frames.size()) + " new frames"};
        case CommitEnd::Unfinished:
            throw FileError{"'" + failed.string() + "' could not be put in place (" +
                            std::strerror(errno) +
                            "); the next run in the folder finishes the save"};
        case CommitEnd::Done:
            break;
    }
    return static_cast<int>(frames.size());
}

}  // namespace tarvel::tools
