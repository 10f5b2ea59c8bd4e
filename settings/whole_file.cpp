// Whole-file writes, file sets and their journals. Every write, sync, rename
// and removal passes fileOperationAllowed(), where tests inject faults.
#include "settings/whole_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace tarvel {
namespace fs = std::filesystem;

namespace {

int faultCountdown = 0;
bool faultMet = false;
FaultKind faultKind = FaultKind::Fail;

constexpr std::string_view kJournalTag = "[set]";
constexpr std::string_view kJournalEnd = "END";

bool writeAllBytes(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (!fileOperationAllowed()) return false;
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool syncFile(int fd) {
    return fileOperationAllowed() && ::fsync(fd) == 0;
}

bool removeFile(const fs::path& path) {
    if (!fileOperationAllowed()) return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

void syncFolder(const fs::path& file) {
    fs::path dir = file.parent_path();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

mode_t modeFor(const fs::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) return old.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

fs::path temporaryPattern(const fs::path& target, std::string_view tag) {
    fs::path dir = target.parent_path();
    return (dir.empty() ? fs::path(".") : dir) /
           (std::string(kTemporaryPrefix) + std::string(tag) + ".XXXXXX");
}

// Creates a temporary file from `pattern`, writes and syncs it; nullopt on failure
// with nothing left behind.
std::optional<fs::path> makeTemporary(fs::path pattern, std::string_view bytes, mode_t mode,
                                      bool* cannotCreate, bool sync = true) {
    std::string name = pattern.string();
    int fd = ::mkstemp(name.data());
    if (cannotCreate != nullptr) *cannotCreate = fd < 0;
    if (fd < 0) return std::nullopt;
    bool ok = ::fchmod(fd, mode) == 0 && writeAllBytes(fd, bytes) && (!sync || syncFile(fd));
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(name.c_str());
        return std::nullopt;
    }
    return fs::path(name);
}

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Applies a complete journal's renames and removals; missing temporary files
// were already renamed.
void finishJournal(const fs::path& journal) {
    std::optional<std::string> text = readFileBytes(journal);
    if (!text) return;
    std::istringstream in(*text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.empty() || lines.back() != kJournalEnd) return;
    for (const std::string& line : lines) {
        if (line.starts_with("R ")) {
            std::size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            fs::path from = line.substr(2, tab - 2), to = line.substr(tab + 1);
            if (isRegularFile(from)) ::rename(from.c_str(), to.c_str());
        } else if (line.starts_with("D ") || line.starts_with("B ")) {
            ::unlink(line.substr(2).c_str());
        }
    }
    syncFolder(journal);
}

}  // namespace

void injectFileFault(int nthOperation, FaultKind kind) {
    faultCountdown = nthOperation;
    faultKind = kind;
    faultMet = false;
}

bool injectedFaultMet() {
    return faultMet;
}

bool fileOperationAllowed() {
    if (faultCountdown <= 0) return true;
    if (--faultCountdown > 0) return true;
    faultMet = true;
    if (faultKind == FaultKind::Kill) ::_exit(137);
    errno = ENOSPC;
    return false;
}

fs::path resolvedTarget(const fs::path& target) {
    fs::path path = target;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec)) break;
        fs::path next = fs::read_symlink(path, ec);
        if (ec) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

std::optional<fs::path> writeTemporaryFile(const fs::path& target, std::string_view bytes,
                                           bool* cannotCreate, bool sync) {
    return makeTemporary(temporaryPattern(target, target.filename().string()), bytes,
                         modeFor(target), cannotCreate, sync);
}

bool moveIntoPlace(const fs::path& temporary, const fs::path& target) {
    if (!fileOperationAllowed() || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(target);
    return true;
}

bool writeInPlace(const fs::path& target, std::string_view bytes) {
    int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    bool ok = writeAllBytes(fd, bytes) && syncFile(fd);
    return ::close(fd) == 0 && ok;
}

bool writeFileWhole(const fs::path& target, std::string_view bytes) {
    fs::path real = resolvedTarget(target);
    std::error_code ec;
    if (fs::is_directory(real, ec)) return false;
    bool cannotCreate = false;
    std::optional<fs::path> temporary = writeTemporaryFile(real, bytes, &cannotCreate);
    if (temporary) return moveIntoPlace(*temporary, real);
    return cannotCreate && isRegularFile(real) && writeInPlace(real, bytes);
}

std::optional<std::string> readFileBytes(const fs::path& path) {
    if (!isRegularFile(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool stageFile(FileSet& set, const fs::path& target, std::string_view bytes, bool sync) {
    fs::path real = resolvedTarget(target);
    std::error_code ec;
    if (fs::is_directory(real, ec)) return false;
    bool cannotCreate = false;
    std::optional<fs::path> temporary = writeTemporaryFile(real, bytes, &cannotCreate, sync);
    if (temporary) {
        set.staged.push_back({*temporary, real, std::nullopt, sync});
        return true;
    }
    if (!cannotCreate || !isRegularFile(real)) return false;
    std::optional<std::string> previous = readFileBytes(real);
    if (!previous) return false;
    if (!writeInPlace(real, bytes)) {
        writeInPlace(real, *previous);
        return false;
    }
    set.staged.push_back({fs::path(), real, std::move(previous)});
    return true;
}

void syncStagedFiles(const FileSet& set) {
    std::vector<fs::path> folders;
    for (const StagedFile& f : set.staged) {
        if (f.temporary.empty()) continue;
        fs::path folder = f.temporary.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
        folders.push_back(folder);
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        ::syncfs(fd);
        ::close(fd);
    }
}

CommitEnd commitFileSet(FileSet& set, fs::path& failed) {
    // An old file about to be replaced keeps a second name until the set is
    // in place, so that a rename failing part way can put the old files back.
    std::vector<std::optional<fs::path>> backups(set.staged.size());
    auto dropBackups = [&backups] {
        for (const auto& b : backups)
            if (b) ::unlink(b->c_str());
    };
    std::string journal;
    fs::path folder;
    bool unsynced = false;
    for (std::size_t i = 0; i < set.staged.size(); ++i) {
        const StagedFile& f = set.staged[i];
        if (f.temporary.empty()) continue;
        if (isRegularFile(f.target)) {
            fs::path backup = f.temporary.string() + ".old";
            if (!fileOperationAllowed() || ::link(f.target.c_str(), backup.c_str()) != 0) {
                failed = f.target;
                dropBackups();
                abandonFileSet(set);
                return CommitEnd::NotWritten;
            }
            backups[i] = backup;
            journal += "B " + backup.string() + "\n";
        }
        journal += "R " + f.temporary.string() + "\t" + f.target.string() + "\n";
        if (folder.empty()) folder = f.temporary;
        if (!f.synced) unsynced = true;
    }
    for (const fs::path& r : set.removals) {
        journal += "D " + r.string() + "\n";
        if (folder.empty()) folder = r;
    }
    journal += std::string(kJournalEnd) + "\n";
    // Without a journal (the folder takes no new file, or no room for one)
    // the set still goes in place, only not across a kill.
    // Unsynced files are synced with the journal in one pass of their file
    // systems, which also makes the journal's name and the backups' last;
    // otherwise the journal and its folder are synced on their own.
    std::optional<fs::path> journalFile;
    if (!folder.empty())
        journalFile = makeTemporary(temporaryPattern(folder, kJournalTag), journal,
                                    S_IRUSR | S_IWUSR, nullptr, !unsynced);
    if (unsynced)
        syncStagedFiles(set);
    else if (journalFile)
        syncFolder(*journalFile);
    std::size_t renamed = 0;
    for (; renamed < set.staged.size(); ++renamed) {
        const StagedFile& f = set.staged[renamed];
        if (f.temporary.empty()) continue;
        if (!fileOperationAllowed() || ::rename(f.temporary.c_str(), f.target.c_str()) != 0) break;
    }
    if (renamed < set.staged.size()) {
        // Back to the old files: those renamed get their old bytes back (a
        // new one goes), the rest are dropped.
        failed = set.staged[renamed].target;
        if (journalFile) ::unlink(journalFile->c_str());
        for (std::size_t i = 0; i < set.staged.size(); ++i) {
            const StagedFile& f = set.staged[i];
            if (f.temporary.empty()) {
                if (f.previous) writeInPlace(f.target, *f.previous);
            } else if (i >= renamed) {
                ::unlink(f.temporary.c_str());
            } else if (backups[i]) {
                ::rename(backups[i]->c_str(), f.target.c_str());
                backups[i].reset();
            } else {
                ::unlink(f.target.c_str());
            }
        }
        dropBackups();
        syncFolder(failed);
        set = FileSet{};
        return CommitEnd::NotWritten;
    }
    if (!folder.empty()) syncFolder(folder);
    dropBackups();
    CommitEnd end = CommitEnd::Done;
    for (const fs::path& r : set.removals) {
        if (!removeFile(r)) {
            failed = r;
            end = CommitEnd::NotRemoved;
            break;
        }
    }
    if (journalFile) ::unlink(journalFile->c_str());
    set = FileSet{};
    return end;
}

void abandonFileSet(FileSet& set) {
    for (const StagedFile& f : set.staged) {
        if (!f.temporary.empty())
            ::unlink(f.temporary.c_str());
        else if (f.previous)
            writeInPlace(f.target, *f.previous);
    }
    set = FileSet{};
}

void removeStaleTemporaries(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> journals, others;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.starts_with(kTemporaryPrefix) || !isRegularFile(it->path())) continue;
        std::string rest = name.substr(kTemporaryPrefix.size());
        bool journal = rest.size() == kJournalTag.size() + 7 && rest.starts_with(kJournalTag) &&
                       rest[kJournalTag.size()] == '.';
        (journal ? journals : others).push_back(it->path());
    }
    for (const fs::path& j : journals) finishJournal(j);
    for (const fs::path& j : journals) ::unlink(j.c_str());
    for (const fs::path& o : others) ::unlink(o.c_str());
}

}  // namespace tarvel
