// One owner per folder: an advisory lock (flock) on the folder itself, held
// from a set's first staged file to the end of its commit, and by the clean-up
// of what a killed run left. Within one process the lock of a folder is shared
// by everything that works there.
#pragma once

#include <functional>
#include <memory>

#include "files/folder.h"

namespace tarvel {

struct FolderLock {
    OpenFolder folder;  // holds the lock while open
};

// Called, when set, before waiting for another process's lock on `folder`.
void setLockWaitNotice(void (*notice)(const std::filesystem::path& folder));

// Set, a wait for another process's lock tries the lock again after each
// call of `pause` (given the folder and the pauses made so far in this wait)
// and gives up when it returns false; unset, the wait blocks until the lock is
// free. Returns the pause set before. The pause runs under the lock registry:
// it must not lock a folder itself.
using LockWaitPause = std::function<bool(const std::filesystem::path& folder, int pauses)>;
LockWaitPause setLockWaitPause(LockWaitPause pause);

// The lock of `folder`, waiting for another process that holds it when
// `wait`; nullptr when it cannot be taken (or, without `wait`, is held).
// A call that takes it finishes what a killed run left in the folder before
// any other thread of the process is given the lock.
std::shared_ptr<FolderLock> lockFolder(const std::filesystem::path& folder, bool wait);

}  // namespace tarvel
