// Whole-file writes and file sets under injected faults: a system call that
// fails or a process killed at every call in turn leaves the old files or the
// new ones, never a mix, and (after the clean-up of the next start) no
// temporary file.
#include "files/file_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>

#include "tests/support/immutable.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;
using Folder = std::map<std::string, std::string>;  // name -> bytes

// Lists every entry, so a leftover temporary file makes a comparison of folders fail. An entry
// that cannot be read as a file, such as a directory, gets a marker in place of bytes.
// Subdirectories are not entered.
Folder contents(const fs::path& dir) {
    Folder out;
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = readFileBytes(e.path()).value_or("<not a file>");
    return out;
}
Folder contents(const TempDir& dir) {
    return contents(dir.path());
}

// Writes with plain streams and leaves files of other names alone, so a second fill adds to what
// is in the folder.
void fill(const fs::path& dir, const Folder& files) {
    for (const auto& [name, bytes] : files) {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
}
void fill(const TempDir& dir, const Folder& files) {
    fill(dir.path(), files);
}

// Runs `work` in a child process with the fault at operation `n`; true when
// the fault was reached (the child was ended by it).
bool killedAt(int n, const std::function<void()>& work) {
    // The fault is set in the child's copy of memory alone, so the parent can go on to clean up
    // and look at the folder with no fault armed.
    pid_t pid = ::fork();
    if (pid == 0) {
        injectFileFault(n, FaultKind::Kill);
        // Once the work is done the child leaves by _exit, so no destructor of an object copied
        // from the parent, such as its TempDir, runs in the child.
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The fault shows as an exit with status 137, not as a signal. Any other end gives false,
    // which the callers take to mean that n lies beyond the last call of the work.
    return WIFEXITED(status) && WEXITSTATUS(status) == 137;
}

// The folders are compared whole, so `after` must be `before` with the writes laid over it and the
// removals taken out, untouched files such as OTHER.MAP included.
struct SetCase {
    const char* what;
    Folder before;
    std::vector<std::pair<std::string, std::string>> writes;
    std::vector<std::string> removals;
    Folder after;
};

const std::vector<SetCase>& setCases() {
    // The last case turns five files into three: DAY.2 and DAY.3 have to go together with the new
    // frames, or the folder would hold frames of two movies.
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

// Stages all the writes first and commits once, so nothing is put in place while a later file can
// still fail to be staged.
CommitEnd commitCase(const fs::path& dir, const SetCase& c) {
    FileSet set;
    // The last argument depends on an upper-case ".DES" in the name: DAY.DES gets false, while the
    // maps, the frames and STORM.des get true.
    for (const auto& [name, bytes] : c.writes)
        if (!stageFile(set, dir / name, bytes, name.find(".DES") == std::string::npos)) {
            // The files staged so far must be given up before returning, since NotWritten promises
            // the caller the old contents.
            abandonFileSet(set);
            return CommitEnd::NotWritten;
        }
    for (const auto& name : c.removals) set.removals.push_back(dir / name);
    fs::path failed;
    return commitFileSet(set, failed);
}

// Folders whose names a line-based journal of paths could not hold.
const char* const kFolderNames[] = {"plain", "tab\there", "new\nline"};

fs::path oddFolder(const TempDir& dir, const char* name) {
    fs::path p = dir.path() / name;
    fs::create_directories(p);
    return p;
}

TEST(WholeFile, AKillAtAnyCallLeavesTheOldFilesOrTheNewOnes) {
    for (const char* folderName : kFolderNames) {
        for (const SetCase& c : setCases()) {
            int kills = 0;
            // The number of calls is not known beforehand, so n grows until a run outlives its
            // fault. If a commit made 12 calls, 1 to 12 would be kills and 13 the complete run
            // that ends the loop.
            for (int n = 1;; ++n) {
                // Every trial starts from a new folder, so nothing left by the kill before can
                // help or disturb it.
                TempDir dir(TempDir::Stay);
                const fs::path folder = oddFolder(dir, folderName);
                fill(folder, c.before);
                bool killed = killedAt(n, [&] { commitCase(folder, c); });
                // Stands in for the next start of the program: it finishes a complete journal or
                // drops what was only staged. Without it the folder could still hold temporary
                // files and equal neither state.
                removeStaleTemporaries(folder);
                Folder now = contents(folder);
                EXPECT_TRUE(now == c.before || now == c.after)
                    << c.what << " in " << folderName << ", kill at call " << n;
                if (!killed) {
                    // A run that was not killed has to reach the new state; keeping the old files
                    // is no longer good enough.
                    EXPECT_EQ(now, c.after) << c.what;
                    break;
                }
                ++kills;
            }
            // Guards against an empty test: if faults were never counted, the loop would end at n
            // = 1 with no kill and every check above would still pass.
            EXPECT_GT(kills, 10) << c.what;
            std::cout << c.what << " in " << folderName << ": " << kills << " kills\n";
        }
    }
}

// The commit's end for each failing call, one letter per call from the first:
// D done (the call was tried again, or was a clean-up's), W not written (the
// old files stay), R not restored, M not removed (an old file still to
// remove), U unfinished (the next owner of the folder finishes it). Pinned so
// that a change of the status a call ends in shows, not only a wrong folder.
char endLetter(CommitEnd end) {
    switch (end) {
        case CommitEnd::Done:
            return 'D';
        case CommitEnd::NotWritten:
            return 'W';
        case CommitEnd::NotRestored:
            return 'R';
        case CommitEnd::NotRemoved:
            return 'M';
        case CommitEnd::Unfinished:
            return 'U';
    }
    return '?';
}

struct ExpectedEnds {
    const char* what;
    FaultKind kind;
    const char* ends;  // the letter of the end when call 1, 2, ... fails
};

const ExpectedEnds kExpectedEnds[] = {
    // case, fault; the end when call 1, 2, ... fails
    {"one new map over an old one", FaultKind::Fail, "DWWWDDDDWDDDWWWWWWWWWWDDUD"},
    {"a map and its description, both new", FaultKind::Fail, "DWWWDDDWWWWDWWWWWWWWWDDDUD"},
    {"a shorter movie over a longer one", FaultKind::Fail,
     "DWWWDDDDWDDDWWWWWDDWDDDWWWWWDDWDDDWWWWWDWDDDWWDWDDDWWWWWWWWWDWDDDDMMUUD"},
    {"one new map over an old one", FaultKind::FailOnward, "WWWWWWWWWWWWWWWWWWUUUUUUUD"},
    {"a map and its description, both new", FaultKind::FailOnward, "WWWWWWWWWWWWWWWWWUUUUUUUUD"},
    {"a shorter movie over a longer one", FaultKind::FailOnward,
     "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWUUUUUUUUUUUUUUD"},
};

std::string expectedEnds(const char* what, FaultKind kind) {
    for (const ExpectedEnds& e : kExpectedEnds)
        if (std::string(e.what) == what && e.kind == kind) return e.ends;
    return "(none)";
}

// One failing call, and every call failing from the Nth on (a disk that has gone).
TEST(WholeFile, AFailedCallLeavesTheOldFilesOrReportsWhatIsLeft) {
    for (FaultKind kind : {FaultKind::Fail, FaultKind::FailOnward})
        for (const SetCase& c : setCases()) {
            int failures = 0;
            std::string ends;
            for (int n = 1;; ++n) {
                TempDir dir(TempDir::Stay);
                fill(dir, c.before);
                injectFileFault(n, kind);
                CommitEnd end = commitCase(dir.path(), c);
                bool met = injectedFaultMet();
                injectFileFault(0, FaultKind::Fail);
                Folder now = contents(dir);
                if (!met) {
                    EXPECT_EQ(end, CommitEnd::Done) << c.what;
                    EXPECT_EQ(now, c.after) << c.what;
                    break;
                }
                ++failures;
                ends += endLetter(end);
                const std::string at = std::string(c.what) + ", failure at call " +
                                       std::to_string(n) + (kind == FaultKind::Fail ? "" : " on");
                switch (end) {
                    case CommitEnd::Done:  // the call was tried again, or was a clean-up's
                        removeStaleTemporaries(dir.path());
                        EXPECT_EQ(contents(dir), c.after) << at;
                        break;
                    case CommitEnd::NotRestored:  // no file of these is written in place
                        ADD_FAILURE() << at;
                        break;
                    case CommitEnd::NotWritten:
                        removeStaleTemporaries(dir.path());
                        EXPECT_EQ(contents(dir), c.before) << at;
                        break;
                    case CommitEnd::NotRemoved: {  // the new files, and old ones still to remove
                        // but never the first, so the new movie ends at its own last frame
                        EXPECT_EQ(now.count(c.removals.front()), 0u) << at;
                        EXPECT_NE(now, c.after) << at;
                        removeStaleTemporaries(dir.path());
                        Folder rest = contents(dir);
                        for (const auto& name : c.removals) rest.erase(name);
                        EXPECT_EQ(rest, c.after) << at;
                        break;
                    }
                    case CommitEnd::Unfinished: {  // the next owner of the folder finishes it
                        removeStaleTemporaries(dir.path());
                        Folder finished = contents(dir);
                        // A journal that failed while it was written is dropped.
                        EXPECT_TRUE(finished == c.after ||
                                    (kind == FaultKind::FailOnward && finished == c.before))
                            << at;
                        break;
                    }
                }
            }
            EXPECT_EQ(ends, expectedEnds(c.what, kind))
                << c.what << (kind == FaultKind::Fail ? "" : ", failing onward");
            std::cout << c.what << (kind == FaultKind::Fail ? "" : ", failing onward") << ": "
                      << failures << " failures\n";
        }
}

TEST(WholeFile, ASettingsWriteFailedOrKilledAtAnyCallKeepsTheOldFileOrTheNew) {
    const Folder before{{"TARVELII.DAT", "old"}}, after{{"TARVELII.DAT", "new settings"}};
    int kills = 0, failures = 0;
    // Same search for the last call as for file sets, but for one file written alone: first with
    // kills, then with single failures.
    for (int n = 1;; ++n) {
        TempDir dir(TempDir::Stay);
        fill(dir, before);
        bool killed =
            killedAt(n, [&] { writeFileWhole(dir.path() / "TARVELII.DAT", "new settings"); });
        removeStaleTemporaries(dir.path());
        EXPECT_TRUE(contents(dir) == before || contents(dir) == after) << "kill at call " << n;
        if (!killed) break;
        ++kills;
    }
    for (int n = 1;; ++n) {
        TempDir dir(TempDir::Stay);
        fill(dir, before);
        injectFileFault(n, FaultKind::Fail);
        bool ok = writeFileWhole(dir.path() / "TARVELII.DAT", "new settings");
        bool met = injectedFaultMet();
        injectFileFault(0, FaultKind::Fail);
        removeStaleTemporaries(dir.path());
        // Success must mean the new bytes. Failure promises less: the file is whole, but it can be
        // the old one or the new one.
        if (ok) {
            EXPECT_EQ(contents(dir), after) << "failure at call " << n;
        } else {  // a failed sync of the folder after the rename is reported too
            EXPECT_TRUE(contents(dir) == before || contents(dir) == after)
                << "failure at call " << n;
        }
        // The fault is tested only after the checks, so the undisturbed run at the end is checked
        // as well.
        if (!met) break;
        ++failures;
    }
    EXPECT_GT(kills, 5);
    std::cout << "settings: " << kills << " kills, " << failures << " failures\n";
}

TEST(WholeFile, ASymbolicLinkIsFollowedAndStaysALink) {
    TempDir dir(TempDir::Stay);
    dir.write("real/TARVELII.DAT", "old");
    // The target is relative to the folder of the link, so the writer has to resolve it from there
    // and not from the current directory.
    fs::create_symlink("real/TARVELII.DAT", dir.path() / "TARVELII.DAT");
    ASSERT_TRUE(writeFileWhole(dir.path() / "TARVELII.DAT", "new"));
    // Renaming a new file onto the path itself would replace the link and leave the old bytes in
    // real/. The three checks rule that out: still a link, new bytes in the target, same link
    // text.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "TARVELII.DAT"));
    EXPECT_EQ(dir.read("real/TARVELII.DAT"), "new");
    EXPECT_EQ(fs::read_symlink(dir.path() / "TARVELII.DAT"), "real/TARVELII.DAT");
}

TEST(WholeFile, ReadsAFileOrItsStartButNoFolderOrMissingFile) {
    TempDir dir(TempDir::Stay);
    // The explicit length of 5 keeps the zero byte; made from the bare literal, the string would
    // stop at "ab".
    const std::string bytes = std::string("ab\0cd", 5) + std::string(40000, 'x');
    dir.write("DATA.BIN", bytes);
    fs::create_symlink("DATA.BIN", dir.path() / "LINK.BIN");
    fs::create_directory(dir.path() / "FOLDER");
    EXPECT_EQ(readFileBytes(dir.path() / "DATA.BIN"), bytes);
    // The limit counts bytes from the start, through a link too, and a zero byte does not end the
    // reading.
    EXPECT_EQ(readFileBytes(dir.path() / "LINK.BIN", 4), std::string("ab\0c", 4));
    // A limit of 0 gives an empty string, which is a successful read and differs from the nullopt
    // of a missing file or a folder.
    EXPECT_EQ(readFileBytes(dir.path() / "DATA.BIN", 0), "");
    EXPECT_EQ(readFileBytes(dir.path() / "MISSING.BIN"), std::nullopt);
    EXPECT_EQ(readFileBytes(dir.path() / "FOLDER"), std::nullopt);
}

TEST(WholeFile, KeepsTheOldFilesPermissionsAndGivesNewOnesTheUsual) {
    // The umask can only be read by setting it, so the next call puts the old value back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // An old mode of 0 is no old file. Modes beyond the umask need a chmod.
    const mode_t oldModes[] = {0, 0640, 0666, 0755, 0600};
    // A file written alone and one committed in a set must follow the same rule for permissions.
    for (bool asSet : {false, true}) {
        for (mode_t old : oldModes) {
            TempDir dir(TempDir::Stay);
            if (old != 0) {
                dir.write("A.MAP", "old");
                // Set by a chmod, which the umask does not affect, so that 0666 really is the old
                // mode even under a umask of 022.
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
            // With a umask of 022 a new file gets 0644, while an old file of mode 0666 stays 0666
            // although a newly created one could not have that mode.
            const mode_t expected = old != 0 ? old : (0666 & ~mask);
            EXPECT_EQ(fs::status(dir.path() / "A.MAP").permissions(), fs::perms(expected))
                << std::oct << "old " << old << (asSet ? " in a set" : " alone");
            EXPECT_EQ(dir.read("A.MAP"), "new");
        }
    }
}

// A folder that takes no new file: the immutable flag, which also holds for
// the superuser, or no write permission when the tests do not run as root.
struct LockedFolder {
    explicit LockedFolder(const fs::path& dir) : path(dir) {
        // The superuser is not held back by missing write permission, so root needs the flag and
        // other users get by with mode 0555.
        if (::geteuid() != 0) {
            fs::permissions(dir, fs::perms(0555));
            locked = true;
        } else {
            flag = std::make_unique<Immutable>(dir);
            // Stays false when the flag could not be set; the test then has to skip, as the folder
            // would still take new files.
            locked = flag->isSet();
        }
    }
    ~LockedFolder() {
        // Undoes only the change of permissions, the case in which `flag` is null. Without write
        // permission its owner could not delete the files in the folder afterwards.
        if (!flag && locked) fs::permissions(path, fs::perms(0755));
    }
    fs::path path;
    std::unique_ptr<Immutable> flag;
    bool locked = false;
};

TEST(WholeFile, AFolderTakingNoNewFileIsWrittenInPlace) {
    TempDir dir(TempDir::Stay);
    dir.write("TARVELII.DAT", "old");
    {
        // The inner scope ends the lock before the contents are compared and before the temporary
        // directory itself is destroyed.
        LockedFolder lock(dir.path());
        if (!lock.locked) GTEST_SKIP() << "the folder cannot be locked here";
        // Changing the bytes of an existing file needs no new entry in the folder, so this can
        // succeed; NEW.MAP would need one and fails.
        EXPECT_TRUE(writeFileWhole(dir.path() / "TARVELII.DAT", "new settings"));
        EXPECT_FALSE(writeFileWhole(dir.path() / "NEW.MAP", "bytes"));
        FileSet set;
        // Staging succeeds although no temporary file can be made here. Abandoning the set must
        // leave "new settings" in the file, so staging may not have touched it.
        EXPECT_TRUE(stageFile(set, dir.path() / "TARVELII.DAT", "staged"));
        abandonFileSet(set);
    }
    EXPECT_EQ(contents(dir), (Folder{{"TARVELII.DAT", "new settings"}}));
}

TEST(WholeFile, CleanUpRemovesOnlyOurTemporaryFiles) {
    TempDir dir(TempDir::Stay);
    // The prefix .tarvel~ marks a temporary file. The third name has the same kind of ending but
    // not the prefix, and so it stays.
    dir.write(".tarvel~STORM.MAP.a1B2c3", "left by a kill");
    dir.write(".tarvel~[set].Zz9Yy8", "R x\ty\n");  // incomplete journal
    dir.write(".TARVELII.DAT.a1B2c3", "not ours");
    dir.write("STORM.MAP", "map");
    removeStaleTemporaries(dir.path());
    EXPECT_EQ(contents(dir), (Folder{{".TARVELII.DAT.a1B2c3", "not ours"}, {"STORM.MAP", "map"}}));
}

// Journals planted in a folder: only the running user's own act, only on
// names in that folder, and only where no other user can add files.
TEST(WholeFile, APlantedJournalChangesNothingOutsideItsFolderOrForAnotherUser) {
    TempDir dir(TempDir::Stay);
    const fs::path shared = dir.path() / "shared", outside = dir.path() / "outside";
    fs::create_directories(shared);
    fs::create_directories(outside);
    fill(outside, {{"VICTIM", "keep"}, {"TARGET", "keep too"}});
    const std::string up = "../outside/";
    const Folder planted{
        {".tarvel~[set].Aa1Bb2", "R .tarvel~EVIL.x\t" + up + "TARGET\nR .tarvel~EVIL.x\t" +
                                     (outside / "TARGET").string() + "\nD " + up + "VICTIM\nD " +
                                     (outside / "VICTIM").string() + "\nD ..\nEND\n"},
        {".tarvel~EVIL.x", "evil"},
    };
    fill(shared, planted);
    removeStaleTemporaries(shared);
    EXPECT_EQ(contents(outside), (Folder{{"VICTIM", "keep"}, {"TARGET", "keep too"}}));
    EXPECT_EQ(contents(shared), Folder{}) << "our own journal and temporary file, finished";

    // Our own journal, in a folder anyone can add files to, without the sticky bit.
    TempDir open(TempDir::Stay);
    const Folder ours{{".tarvel~[set].Ee5Ff6", "R .tarvel~MAP.zzzzzz\tSTORM.MAP\nEND\n"},
                      {".tarvel~MAP.zzzzzz", "planted as if ours"},
                      {"STORM.MAP", "mine"}};
    fill(open, ours);
    fs::permissions(open.path(), fs::perms(0777));
    ::testing::internal::CaptureStderr();
    removeStaleTemporaries(open.path());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("others can write"), std::string::npos);
    EXPECT_EQ(contents(open), ours);
    fs::permissions(open.path(), fs::perms(01777));
    removeStaleTemporaries(open.path());
    EXPECT_EQ(contents(open), (Folder{{"STORM.MAP", "planted as if ours"}}));

    if (::geteuid() != 0) GTEST_SKIP() << "another user's files need root to be made";
    const uid_t nobody = 65534;
    const Folder theirs{
        {".tarvel~[set].Cc3Dd4", "R .tarvel~MAP.yyyyyy\tSTORM.MAP\nD OLD.MAP\nEND\n"},
        {".tarvel~MAP.yyyyyy", "theirs"},
        {"STORM.MAP", "mine"},
        {"OLD.MAP", "mine too"}};
    fill(shared, theirs);
    for (const char* name : {".tarvel~[set].Cc3Dd4", ".tarvel~MAP.yyyyyy"})
        ASSERT_EQ(::chown((shared / name).c_str(), nobody, nobody), 0);
    ::testing::internal::CaptureStderr();
    removeStaleTemporaries(shared);
    removeStaleTemporaries(shared);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(contents(shared), theirs);
    EXPECT_NE(err.find(".tarvel~[set].Cc3Dd4"), std::string::npos) << err;
    EXPECT_EQ(err.find(".tarvel~[set].Cc3Dd4"), err.rfind(".tarvel~[set].Cc3Dd4")) << "once";
}

// One owner per folder: while a process holds the lock the clean-up of
// another touches nothing, and savers take turns.
TEST(WholeFile, TheCleanUpTouchesNothingWhileAnotherProcessHoldsTheFolder) {
    TempDir dir(TempDir::Stay);
    // Two pipes put the processes in step: the child tells on `ready` that its file is staged and
    // waits on `go` before it commits, so the clean-up runs exactly between the two.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        FileSet set;
        bool ok = stageFile(set, dir.path() / "DAY.MOV", "new", false);
        char c = ok ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
        fs::path failed;
        ::_exit(commitFileSet(set, failed) == CommitEnd::Done ? 0 : 1);
    }
    char c = 0;
    // Blocks until the child has staged its file. An 'n' means that staging failed and there would
    // be nothing to protect.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // Has to return without waiting for the folder: the child holds it and moves on only after the
    // byte sent next, so waiting here would stop both for good.
    removeStaleTemporaries(dir.path());  // the other's staged frame stays
    (void)!::write(go[1], "g", 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child exits with 0 only if its commit was Done, for which its staged file must have
    // outlived the clean-up.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(contents(dir), (Folder{{"DAY.MOV", "new"}}));
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

// Movies of 3 to 7 frames, each frame naming its writer and round, saved by
// two processes at once while a third keeps cleaning up: whenever the folder
// is ours, it holds one whole movie.
std::optional<std::string> wholeMovie(const Folder& folder) {
    // An empty folder is accepted with an empty tag, as no movie may have been saved yet. Files
    // without a DAY.MOV are a broken state.
    auto first = folder.find("DAY.MOV");
    if (first == folder.end())
        return folder.empty() ? std::optional<std::string>("") : std::nullopt;
    // A frame reading "w0r4 5" gives the tag w0r4 and 5 frames: DAY.MOV and DAY.1 to DAY.4.
    const std::string tag = first->second.substr(0, first->second.find(' '));
    const int frames = std::stoi(first->second.substr(first->second.find(' ') + 1));
    // The count must match exactly, so a frame left from a longer movie or a temporary file is
    // found here, and a missing or foreign frame in the loop below.
    if (folder.size() != static_cast<std::size_t>(frames)) return std::nullopt;
    for (int k = 1; k < frames; ++k) {
        auto f = folder.find("DAY." + std::to_string(k));
        if (f == folder.end() || f->second != tag + " " + std::to_string(frames))
            return std::nullopt;
    }
    return tag;
}

TEST(WholeFile, TwoSaversAndACleanUpInOneFolderNeverMixAMovie) {
    TempDir dir(TempDir::Stay);
    std::vector<pid_t> children;
    // Children 0 and 1 save 20 movies each; child 2 runs 20 clean-ups between them.
    for (int writer = 0; writer < 3; ++writer) {
        pid_t pid = ::fork();
        if (pid == 0) {
            for (int round = 0; round < 20; ++round) {
                if (writer == 2) {
                    removeStaleTemporaries(dir.path());
                    continue;
                }
                // The length goes up and down between 3 and 7, so savers must both add and remove
                // frames. In round 1 writer 0 saves 3 + 3 % 5 = 6 frames and writer 1 saves 3 + 5
                // % 5 = 3.
                const int frames = 3 + (round * 3 + writer * 2) % 5;
                const std::string bytes = "w" + std::to_string(writer) + "r" +
                                          std::to_string(round) + " " + std::to_string(frames);
                FileSet set;
                for (int k = 0; k < frames; ++k)
                    if (!stageFile(set,
                                   dir.path() / (k == 0 ? "DAY.MOV" : "DAY." + std::to_string(k)),
                                   bytes, false))
                        ::_exit(1);
                // Looks for old frames only after staging, when this process owns the folder;
                // looked up earlier, the list could be out of date by the time of the commit. The
                // longest movie ends at DAY.6, so stopping below 8 covers every frame.
                for (int k = frames; k < 8; ++k)
                    if (fs::exists(dir.path() / ("DAY." + std::to_string(k))))
                        set.removals.push_back(dir.path() / ("DAY." + std::to_string(k)));
                fs::path failed;
                // Exit status 2 marks a failed commit and 1 a failed staging; the parent prints
                // the status when it is not 0.
                if (commitFileSet(set, failed) != CommitEnd::Done) ::_exit(2);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    std::set<std::string> seen;
    for (int look = 0; look < 200; ++look) {
        // The parent takes the folder like any other owner, so it reads between commits and not in
        // the middle of one.
        std::shared_ptr<FolderLock> lock = lockFolder(dir.path(), true);
        ASSERT_TRUE(lock);
        Folder now = contents(dir);
        // Given back before the movie is judged, so that the savers can go on meanwhile.
        lock.reset();
        std::optional<std::string> tag = wholeMovie(now);
        ASSERT_TRUE(tag.has_value()) << "a mixed movie at look " << look;
        seen.insert(*tag);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    }
    // No child is running any more, so this look needs no lock.
    std::optional<std::string> last = wholeMovie(contents(dir));
    ASSERT_TRUE(last.has_value());
    // Each saver ends with its round 19 and the later commit wins, so the tag is one of these two.
    // An empty folder would show as an empty tag and fail here.
    EXPECT_TRUE(*last == "w0r19" || *last == "w1r19") << *last;
}

}  // namespace
}  // namespace tarvel
