// Whole-file writes and reads.
#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "files/file_set.h"

namespace tarvel {
namespace fs = std::filesystem;

bool writeFileWhole(const fs::path& target, std::string_view bytes) {
    FileSet set;
    if (!stageFile(set, target, bytes)) {
        abandonFileSet(set);
        return false;
    }
    const StagedFile staged = set.staged.front();
    // With no temporary file there is nothing to rename.
    if (staged.temporary.empty()) return true;  // written in place
    // The descriptor comes from the lock the set holds, so the set is kept until the folder is
    // synced.
    const int dir = set.lock->folder.fd();
    const std::string from = staged.temporary.filename(), to = staged.target.filename();
    if (sys::renameAt(dir, from.c_str(), to.c_str()) != 0) {
        abandonFileSet(set);
        return false;
    }
    // The rename has already happened, so a failure here means the new file is in place but may
    // not survive a crash.
    const bool synced = syncFolder(dir);
    set = FileSet{};
    return synced;
}

// Plain host calls, not the counted ones of system_calls.h: the faults a
// test injects are aimed at the writes and the folder work, not at reads.
std::optional<std::string> readFileBytes(const fs::path& path, std::size_t limit) {
    int fd = -1;
    do {
        // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> bytes;
    const bool seen = ::fstat(fd, &info) == 0;
    if (seen && !S_ISREG(info.st_mode)) errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (seen && S_ISREG(info.st_mode)) {
        std::string text;
        char buffer[16384];
        // Starts positive so that a limit of 0, which skips the loop, gives an empty text rather
        // than nullopt.
        ssize_t n = 1;
        while (text.size() < limit) {
            // With a limit of 20000 the first read asks for 16384 bytes and, if filled, the next
            // for 3616.
            n = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        // A read error drops the part already read.
        if (n >= 0) bytes = std::move(text);
    }
    // Saved because close may overwrite the reason the caller is to see.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return bytes;
}

}  // namespace tarvel
