// File sets: staging, the journal, the renames and removals.
#include "files/file_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

namespace tarvel {
namespace fs = std::filesystem;

namespace {

// Syncs the files staged without `sync`: for a small set each file on its
// own, several at a time (the file system commits them together), so that the
// save waits only for its own files; for a large one the whole file system at
// once, which then waits less. Measured on ext4 while another process wrote
// 200 MB: 25 frames 5.3 ms one by one, 2.4 ms eight at a time, 28 ms by
// syncfs; 1000 frames 72 ms eight at a time, 33 ms by syncfs.
constexpr std::size_t kSyncEachUpTo = 64;

// The system's reason for the first failure of the commit under way, given
// back in errno when it ends.
thread_local int firstError = 0;

void noteError() {
    if (firstError == 0) firstError = errno != 0 ? errno : EIO;
}
constexpr std::size_t kSyncThreads = 8;

bool syncStaged(const FileSet& set, fs::path& failed) {
    std::vector<const StagedFile*> unsynced;
    for (const StagedFile& f : set.staged)
        if (!f.synced && !f.temporary.empty()) unsynced.push_back(&f);
    if (unsynced.empty()) return true;
    const int dir = set.lock->folder.fd();
    if (unsynced.size() > kSyncEachUpTo) {
        if (sys::syncfs(dir) == 0) return true;
        failed = set.staged.front().target;
        return false;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> firstFailed{unsynced.size()};
    auto work = [&] {
        for (std::size_t i; (i = next++) < unsynced.size();) {
            if (syncEntry(dir, unsynced[i]->temporary.filename().string())) continue;
            std::size_t none = unsynced.size();
            firstFailed.compare_exchange_strong(none, i);
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < std::min(kSyncThreads, unsynced.size()); ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    if (firstFailed == unsynced.size()) return true;
    failed = unsynced[firstFailed]->target;
    return false;
}

// Renames the old file `name` to a name of ours beside it (which the next
// owner of the folder removes); that name, or nullopt.
std::optional<std::string> moveAside(int dir, const std::string& name) {
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 10; ++attempt) {
        char tail[8];
        std::snprintf(tail, sizeof tail, ".%06u", (::getpid() * 7919u + serial++) % 1000000u);
        const std::string aside = std::string(kTemporaryPrefix) + name + tail;
        if (entryInfo(dir, aside)) continue;
        if (sys::renameAt(dir, name.c_str(), aside.c_str()) != 0) return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

// Does the journal's renames and removals; a rename that fails is tried once
// more. The first name to go is moved aside before the first rename, so that
// whatever removal fails later the chain of a movie's frames ends at its new
// last one. The journal is removed when everything is in place and on disk.
CommitEnd finishCommit(int dir, const Journal& journal, const std::string& journalName,
                       const fs::path& folder, fs::path& failed) {
    const fs::path first = folder / (journal.renames.empty() ? journal.removals.front()
                                                             : journal.renames.front().second);
    // Before the first rename the journal can still be taken back.
    auto takeBack = [&](const std::optional<std::string>& aside) {
        const std::string& old = journal.removals.empty() ? "" : journal.removals.front();
        if ((!aside || sys::renameAt(dir, aside->c_str(), old.c_str()) == 0) &&
            sys::unlinkAt(dir, journalName.c_str(), 0) == 0 && syncFolder(dir))
            return CommitEnd::NotWritten;
        return CommitEnd::Unfinished;
    };
    std::optional<std::string> aside;
    if (!journal.removals.empty()) {
        aside = moveAside(dir, journal.removals.front());
        if (!aside) {
            noteError();
            failed = folder / journal.removals.front();
            return takeBack(std::nullopt);
        }
    }
    for (std::size_t i = 0; i < journal.renames.size(); ++i) {
        const auto& [from, to] = journal.renames[i];
        if (sys::renameAt(dir, from.c_str(), to.c_str()) == 0 ||
            sys::renameAt(dir, from.c_str(), to.c_str()) == 0)
            continue;
        noteError();
        failed = folder / to;
        return i == 0 ? takeBack(aside) : CommitEnd::Unfinished;
    }
    if (!syncFolder(dir) && !syncFolder(dir)) {
        noteError();
        failed = first;
        return CommitEnd::Unfinished;
    }
    CommitEnd end = CommitEnd::Done;
    for (std::size_t i = 0; i < journal.removals.size(); ++i) {
        const std::string& name = i == 0 ? *aside : journal.removals[i];
        if (sys::unlinkAt(dir, name.c_str(), 0) != 0 && errno != ENOENT && end == CommitEnd::Done) {
            noteError();
            failed = folder / journal.removals[i];
            end = CommitEnd::NotRemoved;
        }
    }
    if (sys::unlinkAt(dir, journalName.c_str(), 0) != 0 ||
        (!journal.removals.empty() && !syncFolder(dir))) {
        // The next owner of the folder finds the journal and finishes it again.
        noteError();
        if (end == CommitEnd::Done) failed = first;
        return CommitEnd::Unfinished;
    }
    return end;
}

// True when `folder` is the folder `lock` holds.
bool lockedHere(const FolderLock& lock, const fs::path& folder) {
    struct stat held {
    }, here{};
    return sys::fstat(lock.folder.fd(), &held) == 0 &&
           ::stat(folder.empty() ? "." : folder.c_str(), &here) == 0 &&
           held.st_dev == here.st_dev && held.st_ino == here.st_ino;
}

// Gives the staged `temporary` the owner of the file it replaces; false when
// this user cannot give it.
bool giveOwner(int dir, const std::string& temporary, const struct stat& old) {
    const uid_t owner = old.st_uid == ::geteuid() ? static_cast<uid_t>(-1) : old.st_uid;
    const gid_t group = old.st_gid == ::getegid() ? static_cast<gid_t>(-1) : old.st_gid;
    if (owner == static_cast<uid_t>(-1) && group == static_cast<gid_t>(-1)) return true;
    return sys::chownAt(dir, temporary.c_str(), owner, group) == 0;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
    if (a.lexically_normal() == b.lexically_normal()) return true;
    std::error_code ec;
    return fs::equivalent(a.empty() ? "." : a, b.empty() ? "." : b, ec);
}

}  // namespace

bool stageFile(FileSet& set, const fs::path& target, std::string_view bytes, bool sync) {
    // One look at the target tells a new file, an old one and a link to follow.
    struct stat seen {};
    const bool there = sys::fstatAt(AT_FDCWD, target.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0;
    const bool link = there && S_ISLNK(seen.st_mode);
    const std::optional<fs::path> followed = link ? followedTarget(target) : target;
    if (!followed) return false;
    const fs::path& real = *followed;
    const fs::path folder = real.parent_path();
    const std::string name = real.filename().string();
    if (!isBareName(name) || name.starts_with(kTemporaryPrefix)) return false;
    if (!set.staged.empty() && !sameFolder(set.staged.front().target.parent_path(), folder)) {
        errno = EXDEV;
        return false;
    }
    bool seenUnlocked = false;
    if (!set.lock) {
        set.lock = lockFolder(folder, true);
        if (!set.lock) return false;
        seenUnlocked = true;
    } else if (set.staged.empty() && !lockedHere(*set.lock, folder)) {
        errno = EXDEV;  // its temporary would be made outside the locked folder
        return false;
    }
    const int dir = set.lock->folder.fd();
    const std::optional<struct stat> info = link || seenUnlocked ? entryInfo(dir, name)
                                            : there              ? std::optional<struct stat>(seen)
                                                                 : std::nullopt;
    if (info && S_ISDIR(info->st_mode)) return false;
    // An old file goes only as its owner's protection and the folder's sticky bit allow.
    if (info && (!mayReplaceEntry(dir, name) || (S_ISREG(info->st_mode) && !mayWrite(dir, name))))
        return false;
    const mode_t mode = info ? info->st_mode & 07777 : newFileMode();
    bool cannotCreate = false;
    std::optional<std::string> temporary =
        writeTemporary(dir, name, bytes, mode, sync, &cannotCreate);
    if (temporary && info && !giveOwner(dir, *temporary, *info)) {
        // Another's file keeps its owner: written in place instead.
        sys::unlinkAt(dir, temporary->c_str(), 0);
        temporary.reset();
        cannotCreate = true;
    }
    if (temporary) {
        set.staged.push_back({folder / *temporary, real, std::nullopt, sync});
        return true;
    }
    if (!cannotCreate || !info || !S_ISREG(info->st_mode)) return false;
    std::optional<std::string> previous = readEntry(dir, name);
    if (!previous) return false;
    if (!writeInPlace(dir, name, bytes)) {
        // Kept in the set when it cannot be put back now: abandoning the set tries again, and says
        // so.
        if (!writeInPlace(dir, name, *previous))
            set.staged.push_back({fs::path(), real, std::move(previous)});
        return false;
    }
    set.staged.push_back({fs::path(), real, std::move(previous)});
    return true;
}

namespace {

CommitEnd commitSet(FileSet& set, fs::path& failed) {
    if (set.staged.empty() && set.removals.empty()) {
        set = FileSet{};
        return CommitEnd::Done;
    }
    const fs::path folder = set.staged.empty() ? set.removals.front().parent_path()
                                               : set.staged.front().target.parent_path();
    if (!set.lock) set.lock = lockFolder(folder, true);
    auto notWritten = [&](const fs::path& file) {
        noteError();
        failed = file;
        return abandonFileSet(set, &failed) ? CommitEnd::NotWritten : CommitEnd::NotRestored;
    };
    if (!set.lock) return notWritten(set.staged.empty() ? folder : set.staged.front().target);
    const int dir = set.lock->folder.fd();
    Journal journal;
    for (const StagedFile& f : set.staged)
        if (!f.temporary.empty())
            journal.renames.emplace_back(f.temporary.filename(), f.target.filename());
    // A name that must go but is no regular file is reported before anything changes.
    for (const fs::path& r : set.removals) {
        const std::string name = r.filename().string();
        struct stat info {};
        if (sys::fstatAt(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            return notWritten(r);
        }
        if (!S_ISREG(info.st_mode) || !mayReplaceEntry(dir, name) || !mayWrite(dir, name))
            return notWritten(r);
        journal.removals.push_back(name);
    }
    if (journal.renames.empty() && journal.removals.empty()) {  // written in place
        set = FileSet{};
        return CommitEnd::Done;
    }
    if (!syncStaged(set, failed)) return notWritten(failed);
    const fs::path first = set.staged.empty() ? set.removals.front() : set.staged.front().target;
    std::optional<std::string> text = journalText(journal);
    if (!text) return notWritten(first);
    // A journal that failed but stays may be complete: the next owner of the
    // folder then rolls the set forward, so the staged files stay for it.
    auto journalStays = [&] {
        noteError();
        failed = first;
        set = FileSet{};
        return CommitEnd::Unfinished;
    };
    bool journalLeft = false;
    std::optional<std::string> journalName =
        writeTemporary(dir, kJournalTag, *text, S_IRUSR | S_IWUSR, true, nullptr, &journalLeft);
    if (!journalName) return journalLeft ? journalStays() : notWritten(first);
    if (!syncFolder(dir)) {
        if (sys::unlinkAt(dir, journalName->c_str(), 0) != 0) return journalStays();
        return notWritten(first);
    }
    // From here the set rolls forward: the journal redoes what a kill cuts short.
    CommitEnd end = finishCommit(dir, journal, *journalName, folder, failed);
    if (end == CommitEnd::NotWritten) return notWritten(failed);
    set = FileSet{};
    return end;
}

}  // namespace

CommitEnd commitFileSet(FileSet& set, fs::path& failed) {
    firstError = 0;
    const CommitEnd end = commitSet(set, failed);
    if (end != CommitEnd::Done) errno = firstError != 0 ? firstError : EIO;
    return end;
}

bool abandonFileSet(FileSet& set, fs::path* failed) {
    if (!set.lock && !set.staged.empty())
        set.lock = lockFolder(set.staged.front().target.parent_path(), true);
    bool restored = true;
    for (const StagedFile& f : set.staged) {
        if (!set.lock) break;
        const int dir = set.lock->folder.fd();
        if (!f.temporary.empty()) {
            sys::unlinkAt(dir, f.temporary.filename().c_str(), 0);
        } else if (f.previous && !writeInPlace(dir, f.target.filename(), *f.previous) &&
                   !writeInPlace(dir, f.target.filename(), *f.previous) && restored) {
            restored = false;
            if (failed != nullptr) *failed = f.target;
        }
    }
    if (!set.lock && std::any_of(set.staged.begin(), set.staged.end(),
                                 [](const StagedFile& f) { return f.previous.has_value(); })) {
        restored = false;
        if (failed != nullptr) *failed = set.staged.front().target;
    }
    set = FileSet{};
    return restored;
}

}  // namespace tarvel
