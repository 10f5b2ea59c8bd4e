// Whole-file writes and reads.
#include "files/whole_file.h"

#include <fcntl.h>

#include <system_error>

#include "files/file_set.h"

namespace tarvel {
namespace fs = std::filesystem;

fs::path resolvedTarget(const fs::path& target) {
    fs::path path = target;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec)) break;
        fs::path next = fs::read_symlink(path, ec);
        if (ec) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

bool writeFileWhole(const fs::path& target, std::string_view bytes) {
    FileSet set;
    if (!stageFile(set, target, bytes)) {
        abandonFileSet(set);
        return false;
    }
    const StagedFile staged = set.staged.front();
    if (staged.temporary.empty()) return true;  // written in place
    const int dir = set.lock->folder.fd();
    const std::string from = staged.temporary.filename(), to = staged.target.filename();
    if (sys::renameAt(dir, from.c_str(), to.c_str()) != 0) {
        abandonFileSet(set);
        return false;
    }
    const bool synced = syncFolder(dir);
    set = FileSet{};
    return synced;
}

std::optional<std::string> readFileBytes(const fs::path& path) {
    const fs::path real = resolvedTarget(path);
    std::optional<OpenFolder> folder = OpenFolder::open(real.parent_path());
    if (!folder) return std::nullopt;
    return readEntry(folder->fd(), real.filename());
}

}  // namespace tarvel
