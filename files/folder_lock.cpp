// The folder locks of this process, by folder.
#include "files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "files/journal.h"
#include "files/system_calls.h"

namespace tarvel {
namespace {

using FolderKey = std::pair<dev_t, ino_t>;
std::mutex registryMutex;
std::map<FolderKey, std::weak_ptr<FolderLock>> held;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens and locks the lock file. A holder removes it before it lets go, so
// a lock taken on a file that is no longer the folder's is taken again.
int takeLock(int folder, bool wait, bool& none) {
    const std::string name(kLockName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = sys::openAt(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = sys::openAt(folder, name.c_str(), O_RDONLY | O_NOFOLLOW);
        if (fd < 0) {
            none = errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT;
            return -1;
        }
        struct stat mine {};
        if (sys::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0 || sys::fstat(fd, &mine) != 0) {
            sys::close(fd);
            return -1;
        }
        std::optional<struct stat> now = entryInfo(folder, name);
        if (now && sameFile(*now, mine)) return fd;
        sys::close(fd);
    }
    return -1;
}

}  // namespace

FolderLock::~FolderLock() {
    if (fd < 0) return;
    std::lock_guard<std::mutex> guard(registryMutex);
    struct stat mine {};
    std::optional<struct stat> now = entryInfo(folder.fd(), std::string(kLockName));
    if (sys::fstat(fd, &mine) == 0 && now && sameFile(*now, mine))
        sys::unlinkAt(folder.fd(), std::string(kLockName).c_str(), 0);
    sys::close(fd);
}

std::shared_ptr<FolderLock> lockFolder(const std::filesystem::path& path, bool wait, bool* taken) {
    if (taken != nullptr) *taken = false;
    std::optional<OpenFolder> folder = OpenFolder::open(path);
    struct stat info {};
    if (!folder || sys::fstat(folder->fd(), &info) != 0) return nullptr;
    const FolderKey key{info.st_dev, info.st_ino};
    std::lock_guard<std::mutex> guard(registryMutex);
    if (auto found = held.find(key); found != held.end())
        if (std::shared_ptr<FolderLock> lock = found->second.lock()) return lock;
    auto lock = std::make_shared<FolderLock>();
    bool none = false;
    lock->fd = takeLock(folder->fd(), wait, none);
    if (lock->fd < 0 && !none) return nullptr;
    lock->folder = std::move(*folder);
    if (taken != nullptr) *taken = true;
    held[key] = lock;
    return lock;
}

}  // namespace tarvel
