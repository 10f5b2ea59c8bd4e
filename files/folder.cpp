// Names in an open folder, through the layer's system calls.
#include "files/folder.h"

#include <fcntl.h>

#include <cerrno>
#include <random>

#include "files/journal.h"
#include "files/system_calls.h"

namespace tarvel {
namespace fs = std::filesystem;

namespace {

// One write may take only part of the bytes, so the rest is sent again until nothing is left. A
// signal before any byte went out is retried. A return of 0 counts as failure, or the loop could
// spin without progress. Empty input succeeds without a call.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = sys::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::optional<OpenFolder> OpenFolder::open(const fs::path& path) {
    const fs::path where = path.empty() ? fs::path(".") : path;
    int fd = sys::openAt(AT_FDCWD, where.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return std::nullopt;
    return OpenFolder(fd, where);
}

// The source is left with -1, so its destructor closes nothing. A second close would also matter
// to FolderLock, whose flock lasts as long as this descriptor is open.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) sys::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

OpenFolder::~OpenFolder() {
    if (fd_ >= 0) sys::close(fd_);
}

std::optional<struct stat> entryInfo(int folder, const std::string& name) {
    struct stat info {};
    // A symbolic link is described as itself, not as its target, so callers that test for a
    // regular file turn links down.
    if (sys::fstatAt(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return info;
}

mode_t newFileMode() {
    static const mode_t mode = [] {
        // The umask can only be read by setting it, so it is set to 0 and put back at once. The
        // static runs this once per process, and later umask changes are not seen. A umask of 022
        // gives 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

std::optional<std::string> writeTemporary(int folder, std::string_view forName,
                                          std::string_view bytes, mode_t mode, bool sync,
                                          bool* cannotCreate, bool* leftBehind) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    // The six X are placeholders that each attempt overwrites with random letters and digits.
    std::string name = std::string(kTemporaryPrefix) + std::string(forName) + ".XXXXXX";
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        for (std::size_t i = name.size() - 6; i < name.size(); ++i)
            name[i] = kLetters[pick(random)];
        // O_EXCL makes the open fail when the name exists, so another file is never overwritten.
        // Only that clash is worth a new name; other errors end the loop.
        fd = sys::openAt(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                         mode & 0777);
        if (fd < 0 && errno != EEXIST) break;
    }
    // errno still holds the last open's error here. Running out of names (EEXIST) is not reported
    // as a folder that takes no files.
    if (cannotCreate != nullptr)
        *cannotCreate = fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
    if (fd < 0) return std::nullopt;
    // The umask may have taken bits the old file had.
    bool ok = (mode & 0777) == (mode & newFileMode()) || sys::fchmod(fd, mode & 07777) == 0;
    ok = ok && writeAll(fd, bytes) && (!sync || sys::fsync(fd) == 0);
    // The close comes first in the condition so that it runs even after a failed write, and its
    // own error fails the file too.
    ok = sys::close(fd) == 0 && ok;
    if (!ok) {
        const bool removed = sys::unlinkAt(folder, name.c_str(), 0) == 0;
        // Set only on this path, so a caller that reads it must give it a value beforehand.
        if (leftBehind != nullptr) *leftBehind = !removed;
        return std::nullopt;
    }
    return name;
}

bool writeInPlace(int folder, const std::string& name, std::string_view bytes) {
    // The old bytes are gone as soon as this open succeeds, so a caller that may need them back
    // must have read them before. Without O_CREAT a missing name fails.
    int fd = sys::openAt(folder, name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && sys::fsync(fd) == 0;
    return sys::close(fd) == 0 && ok;
}

std::optional<std::string> readEntry(int folder, const std::string& name, std::size_t limit) {
    // O_NONBLOCK keeps the open from hanging on a FIFO; the type is checked afterwards on the open
    // descriptor.
    int fd = sys::openAt(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> bytes;
    if (sys::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::size_t>(info.st_size) <= limit) {
        std::string text;
        char buffer[16384];
        ssize_t n = 0;
        // The file may grow after its size was checked, so the limit is tested again while
        // reading. An empty file gives an empty string, not nullopt.
        while (text.size() <= limit && (n = sys::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        if (n == 0 && text.size() <= limit) bytes = std::move(text);
    }
    sys::close(fd);
    return bytes;
}

bool syncFolder(int folder) {
    return sys::fsync(folder) == 0;
}

bool syncEntry(int folder, const std::string& name) {
    int fd = sys::openAt(folder, name.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return false;
    bool ok = sys::fsync(fd) == 0;
    return sys::close(fd) == 0 && ok;
}

}  // namespace tarvel
