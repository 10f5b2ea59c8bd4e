// The rights a save checks before it changes anything.
#include "files/replace_rights.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "files/folder.h"
#include "files/system_calls.h"

namespace tarvel {
namespace fs = std::filesystem;

namespace {

// Like the kernel, which gives up after 40 links.
constexpr int kMostLinks = 40;

// True when the file flags of `name` forbid renaming over or removing it; a
// file system without such flags says nothing.
bool fixedByFlags(int dir, const std::string& name) {
    // The flags are asked of an open descriptor, so a file this user cannot read is reported as
    // not fixed.
    int fd = sys::openAt(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    const bool fixed =
        sys::fileFlags(fd, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL));
    sys::close(fd);
    return fixed;
}

}  // namespace

bool linkMayBeFollowed(const struct stat& folder, const struct stat& link) {
    // Both bits are needed: in a root-owned folder of mode 1777, root's links and the user's own
    // are followed and another user's are refused; without the sticky bit all are followed.
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Links are followed one at a time, rather than resolved in one call, so that each is checked
// against its own folder before it is read.
std::optional<fs::path> followedTarget(const fs::path& target) {
    fs::path path = target;
    // Rounds 0 to 40 allow 40 links and one last look at what the fortieth names; if that is a
    // link too, the result is ELOOP.
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat link {};
        // A path that lstat cannot find ends the chain as well, which lets a save create the file
        // a dangling link names.
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
        const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
        struct stat where {};
        if (::stat(folder.c_str(), &where) != 0) return std::nullopt;
        if (!linkMayBeFollowed(where, link)) {
            errno = EACCES;
            return std::nullopt;
        }
        std::error_code ec;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) {
            errno = ec.value();
            return std::nullopt;
        }
        // A relative link counts from the folder that holds it: "/a/b/x" pointing to "../c" gives
        // "/a/b/../c".
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    errno = ELOOP;
    return std::nullopt;
}

bool mayWrite(int dir, const std::string& name) {
    return sys::accessAt(dir, name.c_str(), W_OK) == 0;
}

bool mayReplace(const struct stat& folder, const struct stat& entry) {
    // Only the sticky bit is judged here; whether the user can write the folder at all is not
    // checked.
    if (!(folder.st_mode & S_ISVTX)) return true;
    const uid_t me = ::geteuid();
    if (me == 0 || entry.st_uid == me || folder.st_uid == me) return true;
    errno = EPERM;
    return false;
}

bool mayReplaceEntry(int dir, const std::string& name) {
    std::optional<struct stat> entry = entryInfo(dir, name);
    if (!entry) return true;
    struct stat folder {};
    if (sys::fstat(dir, &folder) != 0 || !mayReplace(folder, *entry)) return false;
    // Ownership does not override these flags, so they are checked even after mayReplace agrees.
    // EPERM is set by hand because fixedByFlags returns only a yes or no.
    if (S_ISREG(entry->st_mode) && fixedByFlags(dir, name)) {
        errno = EPERM;
        return false;
    }
    return true;
}

}  // namespace tarvel
