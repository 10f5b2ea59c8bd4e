// Whole-file writes and file sets under injected faults: a write that fails or
// a process killed at every file operation in turn leaves the old files or the
// new ones, never a mix, and (after the clean-up of the next start) no
// temporary file.
#include "settings/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "frontends/headless/immutable.h"
#include "scratch_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;
using Folder = std::map<std::string, std::string>;  // name -> bytes

// Runs single writes and staged sets of files, many of them under an injected fault, and compares
// the whole folder as a map of names to bytes. Sets are staged file by file with stageFile and put
// in place by commitFileSet. The two tests over setCases count the faulty operation n up from 1,
// with a new ScratchDir each round, until a run no longer meets its fault, so they need not know
// how many operations there are. Kill faults run in a forked child; Fail faults run in the test
// process and are switched off again with operation 0.
Folder contents(const ScratchDir& dir) {
    Folder out;
    for (const auto& e : fs::directory_iterator(dir.path()))
        out[e.path().filename().string()] = dir.read(e.path().filename().string());
    return out;
}

void fill(const ScratchDir& dir, const Folder& files) {
    for (const auto& [name, bytes] : files) dir.write(name, bytes);
}

// Runs `work` in a child process with the fault at operation `n`; true when
// the fault was reached (the child was ended by it).
bool killedAt(int n, const std::function<void()>& work) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // Set in the child only: fork copied the memory, so the parent's own file operations stay
        // free of faults.
        injectFileFault(n, FaultKind::Kill);
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An injected kill shows as exit status 137, not as a signal, while work that runs to its end
    // gives 0. WEXITSTATUS has a meaning only when WIFEXITED holds.
    return WIFEXITED(status) && WEXITSTATUS(status) == 137;
}

// before and after describe the whole folder, so a file that the set does not touch, such as
// OTHER.MAP, has to be listed in both.
struct SetCase {
    const char* what;
    Folder before;
    std::vector<std::pair<std::string, std::string>> writes;
    std::vector<std::string> removals;
    Folder after;
};

const std::vector<SetCase>& setCases() {
    static const std::vector<SetCase> cases = {
        {"one new map over an old one",
         {{"STORM.MAP", std::string(4096, 'o')}},
         {{"STORM.MAP", std::string(16391, 'n')}},
         {},
         {{"STORM.MAP", std::string(16391, 'n')}}},
        {"a map and its description, both new",
         {{"OTHER.MAP", "x"}},
         {{"STORM.MAP", "map"}, {"STORM.des", "desc\r\n\x1a"}},
         {},
         {{"OTHER.MAP", "x"}, {"STORM.MAP", "map"}, {"STORM.des", "desc\r\n\x1a"}}},
        {"a shorter movie over a longer one",
         {{"DAY.MOV", "o0"}, {"DAY.1", "o1"}, {"DAY.2", "o2"}, {"DAY.3", "o3"}, {"DAY.DES", "od"}},
         {{"DAY.MOV", "n0"}, {"DAY.1", "n1"}, {"DAY.DES", "nd"}},
         {"DAY.2", "DAY.3"},
         {{"DAY.MOV", "n0"}, {"DAY.1", "n1"}, {"DAY.DES", "nd"}}},
    };
    return cases;
}

CommitEnd commitCase(const ScratchDir& dir, const SetCase& c) {
    FileSet set;
    for (const auto& [name, bytes] : c.writes)
        if (!stageFile(set, dir.path() / name, bytes)) {
            // Drops the files already staged, so that NotWritten means the folder is as it was.
            abandonFileSet(set);
            return CommitEnd::NotWritten;
        }
    for (const auto& name : c.removals) set.removals.push_back(dir.path() / name);
    fs::path failed;
    return commitFileSet(set, failed);
}

TEST(WholeFile, AKillAtAnyOperationLeavesTheOldFilesOrTheNewOnes) {
    for (const SetCase& c : setCases()) {
        int faults = 0;
        for (int n = 1;; ++n) {
            ScratchDir dir;
            fill(dir, c.before);
            bool killed = killedAt(n, [&] { commitCase(dir, c); });
            // Plays the part of the next start. The folder is judged only after it, since a killed
            // child cannot tidy up after itself.
            removeStaleTemporaries(dir.path());
            Folder now = contents(dir);
            // Either state is right, because the kill may fall before or after the point from
            // which the set is carried through.
            EXPECT_TRUE(now == c.before || now == c.after) << c.what << ", kill at operation " << n;
            // The child got to its end, so n is past the last operation and the set must be
            // complete.
            if (!killed) {
                EXPECT_EQ(now, c.after) << c.what;
                break;
            }
            ++faults;
        }
        // If no fault were ever met, the loop would stop at n = 1 and prove nothing.
        EXPECT_GT(faults, 2) << c.what;
    }
}

TEST(WholeFile, AFailedOperationLeavesTheOldFilesAndNoTemporaryFile) {
    for (const SetCase& c : setCases()) {
        for (int n = 1;; ++n) {
            ScratchDir dir;
            fill(dir, c.before);
            injectFileFault(n, FaultKind::Fail);
            CommitEnd end = commitCase(dir, c);
            // Asked before the next call, which sets the injection anew.
            bool met = injectedFaultMet();
            injectFileFault(0, FaultKind::Fail);
            // No clean-up is called here, unlike after a kill: a commit that fails has to remove
            // its own temporary files.
            Folder now = contents(dir);
            if (!met) {
                EXPECT_EQ(end, CommitEnd::Done) << c.what;
                EXPECT_EQ(now, c.after) << c.what;
                break;
            }
            switch (end) {
                case CommitEnd::Done:  // the journal failed: the set goes in place without it
                    EXPECT_EQ(now, c.after) << c.what << ", failure at operation " << n;
                    break;
                case CommitEnd::NotWritten:
                    EXPECT_EQ(now, c.before) << c.what << ", failure at operation " << n;
                    break;
                case CommitEnd::NotRemoved: {  // the new files, and old ones still to remove
                    Folder rest = now;
                    // If DAY.2 could not be removed, now holds the new movie and DAY.2; without
                    // the names in removals it must equal after.
                    for (const auto& name : c.removals) rest.erase(name);
                    EXPECT_EQ(rest, c.after) << c.what << ", failure at operation " << n;
                    // At least one old file must really remain, or the end should have been Done.
                    EXPECT_NE(now, c.after) << c.what << ", failure at operation " << n;
                    break;
                }
            }
        }
    }
}

TEST(WholeFile, AFailedWriteKeepsTheOldFile) {
    // A failure at any of the first three operations has to make the whole write return false,
    // with the old bytes kept and no temporary file left.
    for (int n = 1; n <= 3; ++n) {
        ScratchDir dir;
        dir.write("TARVELII.DAT", "old");
        injectFileFault(n, FaultKind::Fail);
        bool ok = writeFileWhole(dir.path() / "TARVELII.DAT", "new settings");
        injectFileFault(0, FaultKind::Fail);
        EXPECT_FALSE(ok) << n;
        EXPECT_EQ(contents(dir), (Folder{{"TARVELII.DAT", "old"}})) << n;
    }
}

TEST(WholeFile, ASymbolicLinkIsFollowedAndStaysALink) {
    ScratchDir dir;
    dir.write("real/TARVELII.DAT", "old");
    // A relative link target counts from the link's own folder. This ScratchDir is not entered, so
    // resolving it from the current directory would miss the file.
    fs::create_symlink("real/TARVELII.DAT", dir.path() / "TARVELII.DAT");
    ASSERT_TRUE(writeFileWhole(dir.path() / "TARVELII.DAT", "new"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "TARVELII.DAT"));
    EXPECT_EQ(dir.read("real/TARVELII.DAT"), "new");
    EXPECT_EQ(fs::read_symlink(dir.path() / "TARVELII.DAT"), "real/TARVELII.DAT");
}

TEST(WholeFile, KeepsTheOldFilesPermissionsAndGivesNewOnesTheUsual) {
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // An old mode of 0 is no old file. Modes beyond the umask need a chmod.
    const mode_t oldModes[] = {0, 0640, 0666, 0755, 0600};
    for (bool asSet : {false, true}) {
        for (mode_t old : oldModes) {
            ScratchDir dir;
            if (old != 0) {
                dir.write("A.MAP", "old");
                // Set after the write because creating a file applies the umask, while this call
                // gives the exact mode.
                fs::permissions(dir.path() / "A.MAP", fs::perms(old));
            }
            if (asSet) {
                FileSet set;
                ASSERT_TRUE(stageFile(set, dir.path() / "A.MAP", "new", false));
                fs::path failed;
                ASSERT_EQ(commitFileSet(set, failed), CommitEnd::Done);
            } else {
                ASSERT_TRUE(writeFileWhole(dir.path() / "A.MAP", "new"));
            }
            // With a umask of 022 a new file gets 0666 & ~022 = 0644, while an old file's 0666
            // stays 0666.
            const mode_t expected = old != 0 ? old : (0666 & ~mask);
            EXPECT_EQ(fs::status(dir.path() / "A.MAP").permissions(), fs::perms(expected))
                << std::oct << "old " << old << (asSet ? " in a set" : " alone");
            EXPECT_EQ(dir.read("A.MAP"), "new");
        }
    }
    finishPendingRemovals();
}

// Many old files whose blocks are on the disk, so that freeing them takes a
// while after the set is in place.
Folder syncedMovie(const ScratchDir& dir, char byte) {
    Folder files;
    for (int k = 0; k < 48; ++k) files["F." + std::to_string(k)] = std::string(16391, byte);
    fill(dir, files);
    // syncfs takes any descriptor on the file system, so the folder itself serves.
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ::syncfs(fd);
    ::close(fd);
    return files;
}

CommitEnd replaceAll(const ScratchDir& dir, const Folder& files) {
    FileSet set;
    for (const auto& [name, bytes] : files)
        if (!stageFile(set, dir.path() / name, bytes, false)) return CommitEnd::NotWritten;
    fs::path failed;
    return commitFileSet(set, failed);
}

TEST(WholeFile, ASetCommittedWhileTheLastOnesOldFilesAreStillBeingFreedEndsAsTheNewSet) {
    ScratchDir dir;
    syncedMovie(dir, 'o');
    Folder first, second;
    for (int k = 0; k < 48; ++k) {
        first["F." + std::to_string(k)] = std::string(16391, '1');
        // Sizes from 100 to 147 bytes and another digit, so a file left from either earlier set
        // would differ.
        second["F." + std::to_string(k)] = std::string(100 + k, '2');
    }
    second["NEW.DES"] = "d";
    ASSERT_EQ(replaceAll(dir, first), CommitEnd::Done);
    // Nothing waits between the two commits; a finishPendingRemovals() here would take away the
    // overlap being tested.
    ASSERT_EQ(replaceAll(dir, second), CommitEnd::Done);
    // Needed before the folder is listed, or old files still waiting for removal could appear in
    // it.
    finishPendingRemovals();
    EXPECT_EQ(contents(dir), second);
}

// The end of the program waits for the old files' removal; a kill before it
// ends leaves only our temporary names, which the next start removes.
TEST(WholeFile, TheOldFilesAreGoneAtTheProgramsEndOrAfterTheNextStart) {
    for (bool killed : {false, true}) {
        ScratchDir dir;
        Folder before = syncedMovie(dir, 'o'), after;
        for (const auto& [name, bytes] : before) after[name] = std::string(5000, 'n');
        pid_t pid = ::fork();
        if (pid == 0) {
            bool done = replaceAll(dir, after) == CommitEnd::Done;
            // _exit skips the exit handlers and static destructors that std::exit runs, so the
            // removal can be cut off here. The status still tells the parent whether the commit
            // succeeded.
            if (killed) ::_exit(done ? 0 : 1);
            std::exit(done ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        Folder now = contents(dir);
        if (!killed) {
            EXPECT_EQ(now, after);
        }
        // Old files may still be there after the kill, but only under names that the clean-up
        // recognises as ours.
        for (const auto& [name, bytes] : now) {
            if (after.count(name) == 0) {
                EXPECT_TRUE(name.starts_with(kTemporaryPrefix)) << name;
            }
        }
        removeStaleTemporaries(dir.path());
        EXPECT_EQ(contents(dir), after) << (killed ? "killed" : "ended");
    }
}

// A folder that takes no new file: the immutable flag, which also holds for
// the superuser, or no write permission when the tests do not run as root.
struct LockedFolder {
    explicit LockedFolder(const fs::path& dir) : path(dir) {
        if (::geteuid() != 0) {
            fs::permissions(dir, fs::perms(0555));
            locked = true;
        } else {
            flag = std::make_unique<Immutable>(dir);
            // False where the file system does not support the flag, so a test must look at locked
            // before relying on the folder.
            locked = flag->isSet();
        }
    }
    ~LockedFolder() {
        // Only the changed permissions are undone here; the flag is cleared when the unique_ptr
        // destroys its Immutable.
        if (!flag && locked) fs::permissions(path, fs::perms(0755));
    }
    fs::path path;
    std::unique_ptr<Immutable> flag;
    bool locked = false;
};

TEST(WholeFile, AFolderTakingNoNewFileIsWrittenInPlace) {
    ScratchDir dir;
    dir.write("TARVELII.DAT", "old");
    {
        // The block ends the lock before ScratchDir removes the folder, because its destructor
        // ignores errors and would leave a locked folder behind.
        LockedFolder lock(dir.path());
        if (!lock.locked) GTEST_SKIP() << "the folder cannot be locked here";
        EXPECT_TRUE(writeFileWhole(dir.path() / "TARVELII.DAT", "new settings"));
        // There is no old NEW.MAP to write into and none can be created, so this write must fail.
        EXPECT_FALSE(writeFileWhole(dir.path() / "NEW.MAP", "bytes"));
        FileSet set;
        // Staging succeeds although the folder takes no new file. The set is then abandoned, so
        // "staged" must not reach the file, as the last check shows.
        EXPECT_TRUE(stageFile(set, dir.path() / "TARVELII.DAT", "staged"));
        abandonFileSet(set);
    }
    EXPECT_EQ(contents(dir), (Folder{{"TARVELII.DAT", "new settings"}}));
}

TEST(WholeFile, CleanUpRemovesOnlyOurTemporaryFiles) {
    ScratchDir dir;
    dir.write(".tarvel~STORM.MAP.a1B2c3", "left by a kill");
    dir.write(".tarvel~[set].Zz9Yy8", "R x\ty\n");  // incomplete journal
    // It ends in the same kind of six-character suffix but lacks the .tarvel~ prefix, so the
    // prefix decides what is removed.
    dir.write(".TARVELII.DAT.a1B2c3", "not ours");
    dir.write("STORM.MAP", "map");
    removeStaleTemporaries(dir.path());
    EXPECT_EQ(contents(dir), (Folder{{".TARVELII.DAT.a1B2c3", "not ours"}, {"STORM.MAP", "map"}}));
}

}  // namespace
}  // namespace tarvel
