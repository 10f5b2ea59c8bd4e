// The file layer's system calls, each counted against the injected fault.
#include "files/system_calls.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>

namespace tarvel {
namespace {

// Counted calls left until the fault; zero or less means that none is due.
std::atomic<int> countdown{0};  // the tools stage frames on many threads
std::atomic<bool> met{false};
std::atomic<FaultKind> kind{FaultKind::Fail};
std::atomic<bool> failing{false};
std::atomic<FaultCalls> counted{FaultCalls::Any};

// False when this call is the one the fault is armed for, or comes after it
// with FailOnward.
bool allowed(int failure = ENOSPC, bool listing = false) {
    // Tested before the countdown and the listing filter, so once FailOnward has struck, calls of
    // every kind fail, each with its own errno.
    if (failing.load(std::memory_order_relaxed)) {
        errno = failure;
        return false;
    }
    if (countdown.load(std::memory_order_relaxed) <= 0) return true;
    if (!listing && counted == FaultCalls::Listings) return true;
    // fetch_sub gives the value before the step, so just one thread sees the 1. Armed with 3, the
    // calls see 3, 2 and 1: two pass, the third is hit, and later ones return at the test for
    // zero.
    if (countdown.fetch_sub(1) != 1) return true;
    met = true;
    // _exit runs no destructors or exit handlers, so nothing is tidied up, just as after a kill.
    if (kind == FaultKind::Kill) ::_exit(137);
    if (kind == FaultKind::FailOnward) failing = true;
    errno = failure;
    return false;
}

// The inodes emulateImmutable() marks.
using InodeKey = std::pair<dev_t, ino_t>;
// Follows whether the list holds anything, so that the checks skip the mutex and the extra stat
// while nothing is marked.
std::atomic<bool> emulating{false};
std::mutex emulatedMutex;
std::vector<InodeKey> emulated;  // under emulatedMutex

// Compares device and inode rather than paths, so a marked file is recognised under another name
// or by descriptor. A failed stat counts as unmarked, which leaves the real call to report the
// error.
bool marked(int statResult, const struct stat& info) {
    if (statResult != 0) return false;
    std::lock_guard<std::mutex> guard(emulatedMutex);
    return std::find(emulated.begin(), emulated.end(), InodeKey{info.st_dev, info.st_ino}) !=
           emulated.end();
}

bool markedFile(int fd) {
    struct stat info {};
    // info goes by reference and is read inside marked(), after fstat has filled it, whichever
    // argument is evaluated first.
    return emulating && marked(::fstat(fd, &info), info);
}

bool markedEntry(int dir, const char* name) {
    struct stat info {};
    return emulating && marked(::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW), info);
}

// The folder that holds the entry `name` of `dir`.
bool markedParent(int dir, const char* name) {
    if (!emulating) return false;
    const std::string path = name;
    // For "a/b" the folder is "a", for "/b" it is "/", and a bare "b" lies in dir itself.
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return markedEntry(dir, ".");
    return markedEntry(dir, slash == 0 ? "/" : path.substr(0, slash).c_str());
}

// Gives true so that it can end a chain of conditions, setting errno only when the marks before it
// have matched.
bool refused() {
    errno = EPERM;
    return true;
}

}  // namespace

void emulateImmutable(const std::string& path, bool on) {
    struct stat info {};
    // stat follows links, so a link marks what it points to. A path that cannot be looked up
    // changes nothing.
    if (::stat(path.c_str(), &info) != 0) return;
    const InodeKey key{info.st_dev, info.st_ino};
    std::lock_guard<std::mutex> guard(emulatedMutex);
    // Removing first keeps an inode in the list at most once, so one call with on false ends it
    // however often it was marked.
    emulated.erase(std::remove(emulated.begin(), emulated.end(), key), emulated.end());
    if (on) emulated.push_back(key);
    emulating = !emulated.empty();
}

void injectFileFault(int nthCall, FaultKind faultKind, FaultCalls calls) {
    kind = faultKind;
    counted = calls;
    met = false;
    failing = false;
    // Set last, so that a call stepping this count finds the new kind in place.
    countdown = nthCall;
}

bool injectedFaultMet() {
    return met;
}

namespace sys {

int openAt(int dir, const char* name, int flags, mode_t mode) {
    if (!allowed()) return -1;
    if (emulating) {
        struct stat info {};
        // Follows a link, unlike markedEntry(). An existing file is refused only if opened for
        // writing or truncation, a missing one only if O_CREAT would add it to a marked folder.
        const bool there = ::fstatat(dir, name, &info, 0) == 0;
        const bool writes = (flags & (O_WRONLY | O_RDWR | O_TRUNC)) != 0;
        const bool refuse =
            there ? writes && marked(0, info) : (flags & O_CREAT) != 0 && markedParent(dir, name);
        if (refuse && refused()) return -1;
    }
    int fd;
    do {
        fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int close(int fd) {
    // The descriptor is closed even when failure is reported, so an injected fault leaks none;
    // errno is set afterwards because the real close may change it.
    if (!allowed(EIO)) {
        ::close(fd);
        errno = EIO;
        return -1;
    }
    return ::close(fd);
}

ssize_t read(int fd, void* buffer, std::size_t size) {
    if (!allowed(EIO)) return -1;
    return ::read(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, std::size_t size) {
    return allowed() ? ::write(fd, buffer, size) : -1;
}

int fsync(int fd) {
    return allowed(EIO) ? ::fsync(fd) : -1;
}

int syncfs(int fd) {
    return allowed(EIO) ? ::syncfs(fd) : -1;
}

int fchmod(int fd, mode_t mode) {
    if (!allowed() || (markedFile(fd) && refused())) return -1;
    return ::fchmod(fd, mode);
}

int accessAt(int dir, const char* name, int how) {
    if (!allowed(EIO) || ((how & W_OK) && markedEntry(dir, name) && refused())) return -1;
    return ::faccessat(dir, name, how, AT_EACCESS | AT_SYMLINK_NOFOLLOW);
}

int chownAt(int dir, const char* name, uid_t owner, gid_t group) {
    return allowed() ? ::fchownat(dir, name, owner, group, AT_SYMLINK_NOFOLLOW) : -1;
}

int fstat(int fd, struct stat* info) {
    return allowed(EIO) ? ::fstat(fd, info) : -1;
}

int fstatAt(int dir, const char* name, struct stat* info, int flags) {
    return allowed(EIO) ? ::fstatat(dir, name, info, flags) : -1;
}

int renameAt(int dir, const char* from, const char* to) {
    if (!allowed()) return -1;
    if ((markedParent(dir, from) || markedParent(dir, to) || markedEntry(dir, from) ||
         markedEntry(dir, to)) &&
        refused())
        return -1;
    return ::renameat(dir, from, dir, to);
}

int unlinkAt(int dir, const char* name, int flags) {
    if (!allowed(EIO) || ((markedParent(dir, name) || markedEntry(dir, name)) && refused()))
        return -1;
    return ::unlinkat(dir, name, flags);
}

int flock(int fd, int operation) {
    if (!allowed(EIO)) return -1;
    int rc;
    // A wait broken by a signal is resumed here and still counts as one call against the fault.
    do {
        rc = ::flock(fd, operation);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

int fileFlags(int fd, int* flags) {
    if (!allowed(EIO)) return -1;
    const int rc = ::ioctl(fd, FS_IOC_GETFLAGS, flags);
    // For a marked file the call succeeds even where the file system has no inode flags: a failed
    // ioctl counts as flags of 0.
    if (!markedFile(fd)) return rc;
    *flags = (rc == 0 ? *flags : 0) | FS_IMMUTABLE_FL;
    return 0;
}

std::optional<std::vector<std::string>> listFolder(int dir) {
    if (!allowed(EIO, true)) return std::nullopt;
    // Opening "." anew gives the listing its own position, and closedir() then closes this
    // descriptor, not the caller's.
    int copy = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = copy < 0 ? nullptr : ::fdopendir(copy);
    if (d == nullptr) {
        if (copy >= 0) ::close(copy);
        return std::nullopt;
    }
    std::vector<std::string> names;
    // readdir gives null both at the end and on failure; only errno, cleared beforehand, tells
    // them apart. It is read before closedir can change it.
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    const bool ok = errno == 0;
    ::closedir(d);
    if (!ok) return std::nullopt;
    return names;
}

}  // namespace sys
}  // namespace tarvel
