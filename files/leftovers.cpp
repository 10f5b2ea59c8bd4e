// Finishing journals and removing temporary files left by a killed run.
#include "files/leftovers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

#include "files/journal.h"
#include "files/system_calls.h"

namespace tarvel {
namespace {

bool ownRegular(const std::optional<struct stat>& info) {
    return info && S_ISREG(info->st_mode) && info->st_uid == ::geteuid();
}

// True when a user other than the one running the program can put files in
// the folder (or rename ours there).
bool othersCanWrite(int folder) {
    struct stat info {};
    if (sys::fstat(folder, &info) != 0) return true;
    if (info.st_mode & S_ISVTX) return false;
    const bool otherOwner = info.st_uid != ::geteuid() && info.st_uid != 0;
    return otherOwner || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::atomic<void (*)(const std::string&)> noteTo{nullptr};

void reportOnce(const std::filesystem::path& folder, const std::string& name, const char* why) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    const std::string where = (folder / name).string();
    std::lock_guard<std::mutex> guard(mutex);
    if (!reported.insert(where).second) return;
    const std::string note = "left alone: " + where + " (" + why + ")";
    if (auto to = noteTo.load())
        to(note);
    else
        std::fprintf(stderr, "tarvel: %s\n", note.c_str());
}

// Redoes a complete journal; false when a step failed (the journal then stays).
bool finishJournal(int folder, const Journal& journal) {
    bool ok = true;
    for (const auto& [from, to] : journal.renames) {
        if (!ownRegular(entryInfo(folder, from))) continue;  // renamed before the kill
        if (sys::renameAt(folder, from.c_str(), to.c_str()) != 0) ok = false;
    }
    if (!ok || !syncFolder(folder)) return false;
    for (const std::string& name : journal.removals) {
        std::optional<struct stat> info = entryInfo(folder, name);
        if (info && S_ISREG(info->st_mode) && sys::unlinkAt(folder, name.c_str(), 0) != 0)
            ok = false;
    }
    return ok;
}

}  // namespace

void setLeftAloneNotes(void (*note)(const std::string& line)) {
    noteTo = note;
}

void finishLeftovers(const FolderLock& lock) {
    const int folder = lock.folder.fd();
    std::optional<std::vector<std::string>> names = sys::listFolder(folder);
    if (!names) return;
    // Only temporary names concern it: the others are not sorted.
    std::erase_if(*names,
                  [](const std::string& name) { return !name.starts_with(kTemporaryPrefix); });
    std::sort(names->begin(), names->end());
    const bool shared = othersCanWrite(folder);
    std::set<std::string> kept;  // named by a journal that stays
    std::vector<std::string> staged;
    bool journalsDone = false;
    for (const std::string& name : *names) {
        if (!name.starts_with(kTemporaryPrefix)) continue;
        std::optional<struct stat> info = entryInfo(folder, name);
        if (!ownRegular(info)) {
            if (info && isJournalName(name)) reportOnce(lock.folder.path(), name, "not ours");
            continue;
        }
        if (!isJournalName(name)) {
            if (isStagedName(name)) staged.push_back(name);
            continue;
        }
        std::optional<std::string> text = readEntry(folder, name, kJournalMostBytes);
        std::optional<Journal> journal = text ? readJournal(*text) : std::nullopt;
        if (journal && shared) {
            reportOnce(lock.folder.path(), name, "others can write to the folder");
            for (const auto& r : journal->renames) kept.insert(r.first);
            continue;
        }
        if (journal && !finishJournal(folder, *journal)) {
            reportOnce(lock.folder.path(), name, "it could not be finished");
            for (const auto& r : journal->renames) kept.insert(r.first);
            continue;
        }
        if (sys::unlinkAt(folder, name.c_str(), 0) == 0) journalsDone = true;
    }
    // A removed journal must not come back after a crash to act again.
    if (journalsDone) syncFolder(folder);
    for (const std::string& name : staged)
        if (kept.count(name) == 0) sys::unlinkAt(folder, name.c_str(), 0);
}

void removeStaleTemporaries(const std::filesystem::path& folder) {
    lockFolder(folder, false);  // taking it finishes what was left
}

}  // namespace tarvel
