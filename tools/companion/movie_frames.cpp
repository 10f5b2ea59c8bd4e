// Movie frames from one directory listing: every name BASE.k (k decimal, no
// leading zero) is collected, the run from 1 upwards taken, and any frame
// beyond the first gap reported.
#include "tools/companion/movie_frames.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "files/whole_file.h"
#include "render/screen_image.h"
#include "tools/companion/input_files.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace fs = std::filesystem;

namespace {

// Finds and reads the input files of the companion tools. Both lookups capitalise directory
// entries before comparing them, so a name matches in any case, and return the spelling found on
// disk. A movie is gathered in one pass over its folder into a map keyed by frame number, from
// which the unbroken run after frame 0 is then taken. Reading is separate: a caller passes one
// path at a time, and the path is noted as an input only after its bytes have been accepted.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The frame number of `name` for base `base` (both in capitals), or -1.
long frameNumber(const std::string& name, const std::string& base) {
    // The size test demands at least one character after the dot, so "FILM." is refused here and
    // digits[0] below always exists.
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.')
        return -1;
    std::string digits = name.substr(base.size() + 1);
    // Nine digits at most keep std::stol within a 32-bit long. Refusing a leading zero leaves one
    // spelling per number, and also rules out "FILM.0", since frame 0 is the .MOV file.
    if (digits.size() > 9 || digits[0] == '0') return -1;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    return std::stol(digits);
}

}  // namespace

std::string readInputFile(const std::string& path) {
    std::error_code ec;
    // With an error code passed in, a path that cannot be examined also counts as not found
    // instead of raising a filesystem exception.
    if (!fs::exists(path, ec)) throw FileError{"'" + path + "' not found"};
    if (fs::is_directory(path, ec)) throw FileError{"'" + path + "' is a directory"};
    // No input is longer than a screen image; one byte more shows a longer file.
    std::optional<std::string> bytes = readFileBytes(path, kScreenImageFileBytes + 1);
    if (!bytes) throw FileError{"cannot read '" + path + "': " + std::strerror(errno)};
    if (bytes->size() > kScreenImageFileBytes) {
        // Cut at the limit: the message gives the file's own size.
        const std::uintmax_t size = fs::file_size(path, ec);
        // When the size query fails, the count of bytes read, one above the limit, stands in for
        // it.
        throw FileError{
            "'" + path + "' is not a screen image: " + std::to_string(ec ? bytes->size() : size) +
            " bytes, where a screen image has " + std::to_string(kScreenImageFileBytes)};
    }
    noteInput(path);
    return *bytes;
}

std::string findMapFile(const std::string& given) {
    std::error_code ec;
    // A name that exists as given wins, before any folder is searched.
    if (fs::exists(given, ec)) return given;
    fs::path path(given);
    fs::path dir = path.parent_path();
    std::string name = path.filename().string();
    std::vector<std::string> keys = {upper(name)};
    // The name as typed is tried before the one with the extension. For "maps/tree" the keys are
    // TREE and then TREE.MAP, and an entry Tree.map comes back as "maps/Tree.map".
    if (!name.empty() && name.find('.') == std::string::npos) keys.push_back(upper(name) + ".MAP");
    for (const std::string& key : keys) {
        // A directory iterator can be walked once only, so each key opens a new one. A folder that
        // cannot be opened ends in the same "not found" error.
        fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
        if (ec) break;
        for (const fs::directory_entry& entry : it)
            if (upper(entry.path().filename().string()) == key)
                return (dir / entry.path().filename()).string();
    }
    throw FileError{"'" + given + "' not found"};
}

std::vector<std::string> movieFrameFiles(const std::string& first) {
    fs::path given(first);
    fs::path dir = given.parent_path();
    std::string name = given.filename().string();
    // Only the part before the first dot counts: "film", "Film.mov" and "film.3" all name the
    // movie FILM, and the list still starts at frame 0.
    std::string base = upper(name.substr(0, name.find('.')));
    if (base.empty()) throw FileError{"'" + first + "' names no movie"};
    if (upper(name).ends_with(".MAP"))
        throw UsageError{"'" + first + "' is a map, not a movie: tarvel-export png " + first +
                         " -o PICTURE.png makes its picture"};

    std::string movName;  // the frame 0 file as it is spelled on disk
    // Ordered by number, which the search for a frame beyond the gap relies on.
    std::map<long, std::string> numbered;
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    if (ec) throw FileError{"cannot list the directory of '" + first + "': " + ec.message()};
    for (const fs::directory_entry& entry : it) {
        std::string entryName = entry.path().filename().string();
        std::string key = upper(entryName);
        // Entries arrive in no fixed order, so frame 0 and the numbered frames are only recorded
        // here and put in sequence after the loop.
        if (key == base + ".MOV") movName = entryName;
        long k = frameNumber(key, base);
        if (k > 0) numbered[k] = entryName;
    }
    auto onDisk = [&dir](const std::string& n) { return (dir / n).string(); };
    if (movName.empty()) {
        if (name.find('.') == std::string::npos)
            throw FileError{"'" + first + "' not found (no movie " + name + ".MOV there)"};
        throw FileError{"'" + first + "' not found"};
    }

    std::vector<std::string> frames = {onDisk(movName)};
    long k = 1;
    // Stops with k at the first number not present; the test by count() keeps operator[] from
    // adding empty entries.
    for (; numbered.count(k) != 0; ++k) frames.push_back(onDisk(numbered[k]));
    // With frames 1, 2 and 4 on disk k is 3, and the first key above it is 4, so frame 3 is
    // reported as missing. With 1, 2 and 3, k is 4 and nothing lies above it.
    auto later = numbered.upper_bound(k);
    if (later != numbered.end())
        throw FileError{"frame '" + onDisk(base + "." + std::to_string(k)) + "' is missing, but '" +
                        onDisk(later->second) + "' exists"};
    return frames;
}

}  // namespace tarvel::tools
