// One owner per folder: an advisory lock (flock) on kLockName in the folder,
// held from a set's first staged file to the end of its commit, and by the
// clean-up of what a killed run left. Within one process the lock of a folder
// is shared by everything that works there.
#pragma once

#include <memory>

#include "files/folder.h"

namespace tarvel {

struct FolderLock {
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    OpenFolder folder;
    int fd = -1;  // -1: a folder that takes no new file, where no lock can be made
};

// The lock of `folder`, waiting for another process that holds it when
// `wait`; nullptr when it cannot be taken (or, without `wait`, is held).
// `taken` tells whether this call took it, rather than finding it held here.
std::shared_ptr<FolderLock> lockFolder(const std::filesystem::path& folder, bool wait,
                                       bool* taken = nullptr);

}  // namespace tarvel
