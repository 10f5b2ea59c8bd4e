// Movie files staged and committed as one file set.
#include "render/movie_files.h"

#include <cctype>
#include <map>
#include <optional>
#include <vector>

namespace tarvel {
namespace fs = std::filesystem;

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The frame number of `name` when it is BASE.k (k without leading zeros).
int frameNumber(const std::string& name, const std::string& base, bool caseBlind) {
    // The point belongs to the prefix, so for base DAY the names DAY.MOV and DAY.3 get past it but
    // DAYS.3 does not.
    std::string head = base + ".";
    std::string n = caseBlind ? upper(name) : name;
    std::string h = caseBlind ? upper(head) : head;
    if (!n.starts_with(h)) return -1;
    std::string digits = name.substr(head.size());
    // At most six digits keeps std::stoi from overflowing. A leading zero is refused because
    // movieFrameName never writes one: DAY.07 is not frame 7.
    if (digits.empty() || digits.size() > 6 || (digits[0] == '0' && digits.size() > 1)) return -1;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    return std::stoi(digits);
}

}  // namespace

std::string movieFrameName(const std::string& saveName, int k) {
    // Frame 0 keeps the extension it was saved with; for DAY.MOV, k = 2 gives DAY.2.
    if (k == 0) return saveName;
    return saveName.substr(0, saveName.find('.')) + "." + std::to_string(k);
}

MovieFiles startMovieFiles(const fs::path& folder, const std::string& saveName) {
    MovieFiles movie;
    movie.folder = folder;
    movie.base = saveName.substr(0, saveName.find('.'));
    return movie;
}

bool addMovieFrame(MovieFiles& movie, const fs::path& target, std::string_view bytes) {
    // Frames are synced together when the movie is finished.
    if (!stageFile(movie.files, target, bytes, false)) return false;
    // Counted only once staged, so `frames` is also the first number past the new movie.
    ++movie.frames;
    return true;
}

bool addMovieFile(MovieFiles& movie, const fs::path& target, std::string_view bytes) {
    return stageFile(movie.files, target, bytes);
}

CommitEnd finishMovieFiles(MovieFiles& movie, bool caseBlind, fs::path& failed) {
    if (movie.frames == 0) return commitFileSet(movie.files, failed);
    // The folder is listed under the lock the frames were staged with; a
    // listing that fails could leave older frames after the new ones.
    std::optional<std::vector<std::string>> names;
    if (movie.files.lock) names = sys::listFolder(movie.files.lock->folder.fd());
    if (!names) {
        failed = movie.files.staged.empty() ? movie.folder : movie.files.staged.front().target;
        movie.frames = 0;
        return abandonFileSet(movie.files, &failed) ? CommitEnd::NotWritten
                                                    : CommitEnd::NotRestored;
    }
    std::map<int, fs::path> older;
    for (const std::string& name : *names) {
        int k = frameNumber(name, movie.base, caseBlind);
        // A non-file of such a name is kept in the chain: the commit reports it.
        if (k >= movie.frames && k > 0) older.emplace(k, movie.folder / name);
    }
    for (int k = movie.frames;; ++k) {
        auto found = older.find(k);
        if (found == older.end()) break;
        movie.files.removals.push_back(found->second);
    }
    CommitEnd end = commitFileSet(movie.files, failed);
    movie.frames = 0;
    return end;
}

bool abandonMovieFiles(MovieFiles& movie, fs::path* failed) {
    movie.frames = 0;
    return abandonFileSet(movie.files, failed);
}

}  // namespace tarvel
