// A run's frames drawn in parallel, each thread on a console of its own, a
// batch at a time; the frames of a batch are written in order under temporary
// names in the target folder (staged unsynced as a movie's frames are). After
// the last one they are synced once and go in place as one file set.
#include "tools/companion/map_files.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "frontends/headless/headless.h"
#include "render/band_sprites.h"
#include "render/map_frame.h"
#include "render/movie_files.h"
#include "render/screen_image.h"
#include "settings/whole_file.h"
#include "tools/companion/movie_frames.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace fs = std::filesystem;

namespace {

// Frames a thread draws between two writes.
constexpr std::size_t kFramesPerJob = 8;

int threadCount(int jobs) {
    if (jobs > 0) return jobs;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The world picture's page as loadWorldPicture leaves it.
PageBytes worldPage(const Settings& settings, const std::string& picture,
                    const std::string& picturePath) {
    HeadlessFrontEnd front;
    Console con(front);
    graphicsMode(con, pictureMode(settings));
    if (loadScreenImageBytes(con, picture) != LoadOutcome::Loaded)
        throw FileError{"'" + picturePath + "' is not a screen image"};
    return con.graphics;
}

// Draws the frames of `times` into `files` (their saved bytes), `jobs` threads
// each taking every jobs-th frame.
void drawFrames(const Settings& settings, const BandSprites& sprites, const PageBytes& world,
                const std::vector<FrameTime>& times, std::vector<std::string>& files, int jobs) {
    files.assign(times.size(), std::string());
    const auto threads = static_cast<std::size_t>(std::min<std::size_t>(
        static_cast<std::size_t>(jobs), std::max<std::size_t>(times.size(), 1)));
    std::vector<std::exception_ptr> errors(threads);
    auto work = [&](std::size_t first) {
        try {
            HeadlessFrontEnd front;
            Console con(front);
            for (std::size_t i = first; i < times.size(); i += threads) {
                drawMapFrame(con, settings, sprites, world, times[i]);
                files[i] = screenImageBytes(con);
            }
        } catch (...) {
            errors[first] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (std::thread& t : pool) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace

int writeMapFiles(const Settings& settings, const MapRun& run, const std::string& picturesDir,
                  const std::string& output, int jobs) {
    const char* pictureName = settings.displayMode == 2 ? "WORLD2.PIC" : "WORLD1.PIC";
    std::string picturePath = (fs::path(picturesDir) / pictureName).string();
    const PageBytes world = worldPage(settings, readInputFile(picturePath), picturePath);
    HeadlessFrontEnd front;
    Console con(front);
    const BandSprites sprites = buildBandSprites(con, settings);

    const fs::path target = resolvedTarget(fs::absolute(output));
    const fs::path folder = target.parent_path();
    std::error_code ec;
    if (fs::is_directory(target, ec)) throw FileError{"'" + output + "' is a directory"};
    removeStaleTemporaries(folder);
    const std::string name = target.filename().string();

    MovieFiles movie = startMovieFiles(folder, name);
    auto fail = [&](const std::string& why) {
        abandonMovieFiles(movie);
        throw FileError{why};
    };
    const int threads = threadCount(jobs);
    const std::size_t batch = static_cast<std::size_t>(threads) * kFramesPerJob;
    std::vector<FrameTime> times;
    std::vector<std::string> files;
    int written = 0;
    auto writeBatch = [&] {
        drawFrames(settings, sprites, world, times, files, threads);
        for (const std::string& bytes : files) {
            fs::path path = folder / movieFrameName(name, written);
            if (!addMovieFrame(movie, path, bytes)) fail("cannot write '" + path.string() + "'");
            ++written;
        }
        times.clear();
    };
    try {
        forEachFrame(settings, run, [&](const FrameTime& time) {
            times.push_back(time);
            if (times.size() == batch) writeBatch();
            return true;
        });
        if (!times.empty()) writeBatch();
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& e) {
        fail(std::string("the map could not be drawn (") + e.what() + ")");
    }
    if (written == 0) throw FileError{"the times given make no map"};

    // A single map replaces its file; a movie also drops the older frames beyond its own.
    if (isSingleMap(run)) movie.frames = 0;
    fs::path failed;
    switch (finishMovieFiles(movie, false, failed)) {
        case CommitEnd::NotWritten:
            throw FileError{"'" + failed.string() +
                            "' could not be put in place; the old files stay"};
        case CommitEnd::NotRemoved:
            throw FileError{"cannot remove the older frame '" + failed.string() + "'"};
        case CommitEnd::Done:
            break;
    }
    return written;
}

}  // namespace tarvel::tools
