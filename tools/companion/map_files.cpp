// The generator reads its world picture from, and saves its frames to, the
// current directory; it runs in a fresh temporary directory holding a copy of
// the picture, and the frames are then written whole to their places.
#include "tools/companion/map_files.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "frontends/headless/headless.h"
#include "render/band_sprites.h"
#include "render/map_generator.h"
#include "render/screen_image.h"
#include "shell/error.h"
#include "tools/companion/movie_frames.h"
#include "tools/companion/output_file.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace fs = std::filesystem;

namespace {

struct ScratchDir {
    fs::path old, dir;
    ScratchDir() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "tarvel-map-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw FileError{"no temporary directory"};
        dir = pattern;
        old = fs::current_path();
        fs::current_path(dir);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::current_path(old, ec);
        fs::remove_all(dir, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

}  // namespace

int writeMapFiles(const Settings& settings, const MapRun& run, const std::string& picturesDir,
                  const std::string& output) {
    const char* pictureName = settings.displayMode == 2 ? "WORLD2.PIC" : "WORLD1.PIC";
    std::string picturePath = (fs::path(picturesDir) / pictureName).string();
    std::string picture = readInputFile(picturePath);
    {
        HeadlessFrontEnd front;
        Console check(front);
        if (loadScreenImageBytes(check, picture) != LoadOutcome::Loaded)
            throw FileError{"'" + picturePath + "' is not a screen image"};
    }
    fs::path target = fs::absolute(output);
    std::string name = target.filename().string();
    std::string base = name.substr(0, name.find('.'));
    std::vector<std::string> frames;
    {
        ScratchDir scratch;
        {
            HeadlessFrontEnd front;
            Console con(front);
            Settings s = settings;
            s.mapPath = "";
            std::string copy = (scratch.dir / pictureName).string();
            writeOutputFile(copy, [&](int fd, std::string&) { return writeAll(fd, picture); });
            BandSprites sprites = buildBandSprites(con, s);
            MapRun r = run;
            r.saveName = run.saveName.empty() ? "FRAME.MAP" : run.saveName;
            RunResult result;
            try {
                result = generateMaps(con, s, sprites, r);
            } catch (const TarvelError& e) {
                throw FileError{"the map could not be drawn (" + std::string(errorText(e.number)) +
                                ")"};
            }
            if (result.end == RunEnd::SaveFailed)
                throw FileError{"the map frame '" + result.failedFile + "' could not be saved"};
            std::string frameBase = r.saveName.substr(0, r.saveName.find('.'));
            for (int k = 0; k < result.framesSaved; ++k)
                frames.push_back(
                    readInputFile(k == 0 ? r.saveName : frameBase + "." + std::to_string(k)));
        }
    }
    if (frames.empty()) throw FileError{"the times given make no map"};
    for (std::size_t k = 0; k < frames.size(); ++k) {
        std::string path = k == 0
                               ? target.string()
                               : (target.parent_path() / (base + "." + std::to_string(k))).string();
        writeOutputFile(path, [&](int fd, std::string& why) {
            if (writeAll(fd, frames[k])) return true;
            why = "write failed";
            return false;
        });
    }
    // Frames of an older movie of the same name would play on after the new ones.
    const bool movie = run.fluxFrom != run.fluxTo || run.monthFrom != run.monthTo ||
                       run.dayFrom != run.dayTo || run.hourFrom != run.hourTo;
    for (std::size_t k = frames.size(); movie; ++k) {
        fs::path stale = target.parent_path() / (base + "." + std::to_string(k));
        std::error_code ec;
        if (!fs::is_regular_file(stale, ec)) break;
        if (!fs::remove(stale, ec))
            throw FileError{"cannot remove the older frame '" + stale.string() + "'"};
    }
    return static_cast<int>(frames.size());
}

}  // namespace tarvel::tools
