// Output through a temporary file and a rename for regular files, directly to
// anything else.
#include "tools/companion/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "files/file_set.h"
#include "tools/companion/input_files.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace fs = std::filesystem;

namespace {

// Renames `temporary` over `target`; false (the temporary removed) when the
// rename fails.
bool moveIntoPlace(const fs::path& temporary, const fs::path& target) {
    if (::rename(temporary.c_str(), target.c_str()) == 0) return true;
    const int why = errno;
    ::unlink(temporary.c_str());
    errno = why;
    return false;
}

// Syncs the folder that holds `target`, so that its new name lasts.
bool syncFolderOf(const fs::path& target) {
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& why) {
    throw FileError{"cannot write '" + path + "'" + (why.empty() ? "" : ": " + why)};
}

// Writes to something that is not a regular file (a device, a FIFO, a socket
// or standard output by its /dev name) as it is.
void writeDirectly(const std::string& path,
                   const std::function<bool(int fd, std::string& why)>& write) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fail(path, std::strerror(errno));
    std::string why;
    bool ok = write(fd, why);
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) fail(path, why);
}

// Writes the content to `fd`, makes it durable and closes `fd`; false with
// `why` filled on the first failure.
bool writeAndClose(int fd, const std::function<bool(int fd, std::string& why)>& write,
                   std::string& why) {
    bool ok = write(fd, why);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    return ok;
}

// Overwrites a regular file in place: for a file whose owner a new file could
// not be given.
void writeOver(const std::string& path, const fs::path& target,
               const std::function<bool(int fd, std::string& why)>& write) {
    int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fail(path, std::strerror(errno));
    std::string why;
    if (!writeAndClose(fd, write, why)) fail(path, why);
}

}  // namespace

void writeOutputFile(const std::string& path,
                     const std::function<bool(int fd, std::string& why)>& write) {
    std::string why;
    if (path == "-") {
        if (!write(STDOUT_FILENO, why))
            throw FileError{"cannot write standard output" + (why.empty() ? "" : ": " + why)};
        return;
    }
    refuseOwnInput(path);
    // The file a link names (which need not exist yet) is the one replaced, in
    // its own folder; a link another user planted in a shared folder is not followed.
    const std::optional<fs::path> followed = followedTarget(path);
    if (!followed)
        fail(path, std::string(std::strerror(errno)) +
                       " (a link another user made in a shared folder); the old file stays");
    // What the system reaches through the path tells its kind: the links of
    // /proc to pipes and terminals name nothing a path can reach again.
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) fail(path, "it is a directory");
    if (exists && !S_ISREG(st.st_mode)) {
        writeDirectly(path, write);
        return;
    }
    const fs::path& target = *followed;
    exists = ::stat(target.c_str(), &st) == 0;
    if (exists && (st.st_mode & 0222) == 0) fail(path, "the file is read-only");
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        fail(path, std::strerror(errno));
    fs::path dir = target.parent_path();
    // Another user's file in a sticky folder stays theirs.
    struct stat folder {};
    if (exists &&
        (::stat(dir.empty() ? "." : dir.c_str(), &folder) != 0 || !mayReplace(folder, st)))
        fail(path, std::string(std::strerror(errno)) +
                       " (another user's file in a sticky folder); the old file stays");
    std::string pattern = ((dir.empty() ? fs::path(".") : dir) /
                           (std::string(kTemporaryPrefix) + target.filename().string() + ".XXXXXX"))
                              .string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        if (exists && (errno == EACCES || errno == EROFS)) {
            // The folder takes no new file, but the file itself can be written.
            writeOver(path, target, write);
            return;
        }
        fail(path, std::strerror(errno));
    }
    if (exists) {
        // The new file takes the old one's owner and mode; where the owner
        // cannot be given, the old file is written over instead.
        if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
            ::fchown(fd, st.st_uid, st.st_gid) != 0) {
            ::close(fd);
            ::unlink(pattern.c_str());
            writeOver(path, target, write);
            return;
        }
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        // A new file gets the permissions a newly created file would have.
        mode_t mask = umask(0);
        umask(mask);
        ::fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    }
    if (!writeAndClose(fd, write, why)) {
        ::unlink(pattern.c_str());
        fail(path, why);
    }
    if (!moveIntoPlace(pattern, target))
        fail(path, std::string("the new file could not be put in place: ") + std::strerror(errno));
    if (!syncFolderOf(target))
        fail(path, std::string("the new file could not be made durable: ") + std::strerror(errno));
}

}  // namespace tarvel::tools
