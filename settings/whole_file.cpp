// Whole-file writes, file sets and their journals. Every write, sync, rename
// and removal passes fileOperationAllowed(), where tests inject faults.
#include "settings/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

namespace tarvel {
namespace fs = std::filesystem;

namespace {

std::atomic<int> faultCountdown{0};  // the tools stage frames on many threads
bool faultArmed = false;             // until injectFileFault(0): removals stay in the foreground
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

// The permission bits new files lose, read once for the run.
mode_t processUmask() {
    static const mode_t mask = [] {
        mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

constexpr mode_t kNewFileMode = 0666;

// A write's target as one lstat shows it: a symbolic link is followed to the
// file it names; `mode` is the existing file's, or a new file's usual one.
struct TargetInfo {
    fs::path real;
    bool directory = false;
    bool regular = false;
    mode_t mode = kNewFileMode;
};

TargetInfo inspectTarget(const fs::path& target) {
    TargetInfo info;
    info.real = target;
    struct stat st {};
    int rc = ::lstat(target.c_str(), &st);
    if (rc == 0 && S_ISLNK(st.st_mode)) {
        info.real = resolvedTarget(target);
        rc = ::stat(info.real.c_str(), &st);
    }
    if (rc != 0) {
        info.mode = kNewFileMode & ~processUmask();
        return info;
    }
    info.directory = S_ISDIR(st.st_mode);
    info.regular = S_ISREG(st.st_mode);
    info.mode = st.st_mode & 07777;
    return info;
}

// Opens a new file from `name`, whose last six characters are replaced by
// random ones until the name is free; -1 when no file can be made.
int createUnique(std::string& name, mode_t mode) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    if (name.size() < 6) return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = name.size() - 6; i < name.size(); ++i)
            name[i] = kLetters[pick(random)];
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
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
    int fd = createUnique(name, mode);
    if (cannotCreate != nullptr) *cannotCreate = fd < 0;
    if (fd < 0) return std::nullopt;
    // The umask may have taken bits the old file had; otherwise the mode is right.
    bool modeSet = (mode & ~processUmask() & 0777) == mode || ::fchmod(fd, mode) == 0;
    bool ok = modeSet && writeAllBytes(fd, bytes);
    ok = ok && (!sync || syncFile(fd));
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(name.c_str());
        return std::nullopt;
    }
    return fs::path(name);
}

// A temporary file beside the target holding `bytes`, with the target's mode.
std::optional<fs::path> temporaryFor(const TargetInfo& target, std::string_view bytes,
                                     bool* cannotCreate, bool sync = true) {
    return makeTemporary(temporaryPattern(target.real, target.real.filename().string()), bytes,
                         target.mode, cannotCreate, sync);
}

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Work left to background threads once a set is in place: the sync of its
// folder and the removal of its journal, then the removal of the old files'
// second names. The next commit waits for the first part only; freeing a synced
// file's blocks can wait on the device, so the second names go on being removed
// while the next frames are made (a kill meanwhile leaves only hidden names,
// which the next start sweeps). A clean-up, a fault armed for tests and the
// program's end wait for all of it.
class BackgroundRemovals {
  public:
    ~BackgroundRemovals() { finish(); }

    // Syncs the folder of `inFolder` (when given), removes `journal`, then `paths`.
    void start(fs::path inFolder, std::vector<fs::path> paths, std::optional<fs::path> journal) {
        finishSet();
        std::lock_guard<std::mutex> lock(mutex_);
        reapFinished();
        owner_ = ::getpid();
        auto setDone = std::make_shared<std::promise<void>>();
        setDone_ = setDone->get_future();
        auto worker = std::make_shared<Worker>();
        workers_.push_back(worker);
        const bool outliveProcess = outliveProcess_;
        worker->thread =
            std::thread([inFolder = std::move(inFolder), paths = std::move(paths),
                         journal = std::move(journal), setDone, worker, outliveProcess] {
                if (!inFolder.empty()) syncFolder(inFolder);
                if (journal) ::unlink(journal->c_str());
                setDone->set_value();
                if (!outliveProcess || !removeInChild(paths)) removeAll(paths);
                worker->done = true;
            });
    }

    void leaveToChildProcess(bool on) {
        std::lock_guard<std::mutex> lock(mutex_);
        outliveProcess_ = on;
    }

    // Waits until the last set's journal is gone.
    void finishSet() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (setDone_.valid() && owner_ == ::getpid()) setDone_.wait();
        setDone_ = {};
    }

    void finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        setDone_ = {};
        // A forked child has no copy of the threads: its parent finishes the work.
        for (auto& w : workers_) {
            if (owner_ == ::getpid())
                w->thread.join();
            else
                w->thread.detach();
        }
        workers_.clear();
    }

  private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    // Removes `paths` in a detached grandchild, its output on /dev/null, so
    // that this process can end first; false when it cannot be started.
    static bool removeInChild(const std::vector<fs::path>& paths) {
        if (paths.empty()) return true;
        std::vector<const char*> names;
        names.reserve(paths.size());
        for (const fs::path& p : paths) names.push_back(p.c_str());
        // Only async-signal-safe calls after the fork.
        const pid_t child = ::fork();
        if (child < 0) return false;
        if (child == 0) {
            if (::fork() != 0) ::_exit(0);
            ::setsid();
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0)
                for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
            ::close_range(3, ~0U, 0);
            for (const char* name : names) ::unlink(name);
            ::_exit(0);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    static void removeAll(const std::vector<fs::path>& paths) {
        for (const fs::path& p : paths) ::unlink(p.c_str());
    }

    // Joins the workers that are through; called with the mutex held.
    void reapFinished() {
        if (owner_ != ::getpid()) return;
        std::erase_if(workers_, [](const std::shared_ptr<Worker>& w) {
            if (!w->done) return false;
            w->thread.join();
            return true;
        });
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<Worker>> workers_;
    std::future<void> setDone_;
    pid_t owner_ = 0;
    bool outliveProcess_ = false;
};

BackgroundRemovals& backgroundRemovals() {
    static BackgroundRemovals removals;
    return removals;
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

void finishPendingRemovals() {
    backgroundRemovals().finish();
}

void leaveOldFilesToChildProcess(bool on) {
    backgroundRemovals().leaveToChildProcess(on);
}

void injectFileFault(int nthOperation, FaultKind kind) {
    finishPendingRemovals();
    faultArmed = nthOperation > 0;
    faultCountdown = nthOperation;
    faultKind = kind;
    faultMet = false;
}

bool injectedFaultMet() {
    return faultMet;
}

bool fileOperationAllowed() {
    if (faultCountdown.load(std::memory_order_relaxed) <= 0) return true;
    if (faultCountdown.fetch_sub(1) - 1 != 0) return true;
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
    TargetInfo info = inspectTarget(target);
    if (info.directory) return false;
    bool cannotCreate = false;
    std::optional<fs::path> temporary = temporaryFor(info, bytes, &cannotCreate);
    if (temporary) return moveIntoPlace(*temporary, info.real);
    return cannotCreate && info.regular && writeInPlace(info.real, bytes);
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
    TargetInfo info = inspectTarget(target);
    if (info.directory) return false;
    const fs::path& real = info.real;
    bool cannotCreate = false;
    std::optional<fs::path> temporary = temporaryFor(info, bytes, &cannotCreate, sync);
    if (temporary) {
        set.staged.push_back({*temporary, real, std::nullopt, sync});
        return true;
    }
    if (!cannotCreate || !info.regular) return false;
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
    // The last set's journal goes first: a later start must not redo it.
    backgroundRemovals().finishSet();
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
        // A target that is not there needs no second name.
        fs::path backup = f.temporary.string() + ".old";
        bool allowed = fileOperationAllowed();
        bool linked = allowed && ::link(f.target.c_str(), backup.c_str()) == 0;
        if (!allowed || (!linked && errno != ENOENT)) {
            failed = f.target;
            dropBackups();
            abandonFileSet(set);
            return CommitEnd::NotWritten;
        }
        if (linked) {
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
    // The renames last once the folder is synced; until then the journal can
    // redo them. Without removals, that sync and the journal's removal go to
    // the background with the second names' (which a later start removes
    // anyway); a journal that names removals goes at once, so that a later
    // start cannot remove files of those names made since.
    const bool syncLater = !faultArmed && journalFile && set.removals.empty();
    if (!syncLater && !folder.empty()) syncFolder(folder);
    CommitEnd end = CommitEnd::Done;
    for (const fs::path& r : set.removals) {
        if (!removeFile(r)) {
            failed = r;
            end = CommitEnd::NotRemoved;
            break;
        }
    }
    if (journalFile && !syncLater) {
        ::unlink(journalFile->c_str());
        journalFile.reset();
    }
    std::vector<fs::path> leftovers;
    for (auto& b : backups)
        if (b) leftovers.push_back(std::move(*b));
    if (faultArmed) {
        for (const fs::path& b : leftovers) ::unlink(b.c_str());
    } else if (!leftovers.empty() || journalFile) {
        backgroundRemovals().start(syncLater ? folder : fs::path(), std::move(leftovers),
                                   std::move(journalFile));
    }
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
    finishPendingRemovals();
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
