// The folder locks of this process, by folder. The lock is on the folder, not
// on a lock file in it: a lock file removed by each holder as it lets go makes
// a waiter start again on the next one and can starve it, and one that stays
// would be a file of ours left in every folder.
#include "files/folder_lock.h"

#include <sys/file.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include "files/leftovers.h"
#include "files/system_calls.h"

namespace tarvel {
namespace {

using FolderKey = std::pair<dev_t, ino_t>;
std::mutex registryMutex;
std::map<FolderKey, std::weak_ptr<FolderLock>> held;
std::atomic<void (*)(const std::filesystem::path&)> waitNotice{nullptr};
LockWaitPause waitPause;  // under registryMutex

// Without such locks (an NFS folder opened for reading gives EBADF) the
// folder is worked on unlocked.
bool noLocksHere(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == EBADF;
}

// Waits for another process's lock of `folder`: blocking, or tried again
// after each pause until the pause gives up. False when it is not taken.
bool waitForLock(const OpenFolder& folder) {
    if (auto notice = waitNotice.load()) notice(folder.path());
    if (!waitPause) return sys::flock(folder.fd(), LOCK_EX) == 0 || noLocksHere(errno);
    for (int pauses = 0; waitPause(folder.path(), pauses); ++pauses) {
        if (sys::flock(folder.fd(), LOCK_EX | LOCK_NB) == 0 || noLocksHere(errno)) return true;
        if (errno != EWOULDBLOCK) return false;
    }
    return false;
}

}  // namespace

LockWaitPause setLockWaitPause(LockWaitPause pause) {
    std::lock_guard<std::mutex> guard(registryMutex);
    std::swap(waitPause, pause);
    return pause;
}

void setLockWaitNotice(void (*notice)(const std::filesystem::path& folder)) {
    waitNotice = notice;
}

std::shared_ptr<FolderLock> lockFolder(const std::filesystem::path& path, bool wait) {
    std::optional<OpenFolder> folder = OpenFolder::open(path);
    struct stat info {};
    if (!folder || sys::fstat(folder->fd(), &info) != 0) return nullptr;
    const FolderKey key{info.st_dev, info.st_ino};
    std::lock_guard<std::mutex> guard(registryMutex);
    if (auto found = held.find(key); found != held.end())
        if (std::shared_ptr<FolderLock> lock = found->second.lock()) return lock;
    if (sys::flock(folder->fd(), LOCK_EX | LOCK_NB) != 0 && !noLocksHere(errno)) {
        if (errno != EWOULDBLOCK || !wait || !waitForLock(*folder)) return nullptr;
    }
    auto lock = std::make_shared<FolderLock>(FolderLock{std::move(*folder)});
    finishLeftovers(*lock);
    held[key] = lock;
    return lock;
}

}  // namespace tarvel
