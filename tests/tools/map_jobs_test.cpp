// tarvel-predict map on many threads: the frames are the generator's whatever
// the number of jobs; a run that cannot put its frames in place leaves the old
// movie and no temporary file; temporary files of a killed run are removed; a
// replaced movie's old frames are removed; runs in one folder take turns; the
// save killed or failed at each file operation.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/file_set.h"
#include "frontends/headless/headless.h"
#include "render/band_sprites.h"
#include "render/map_generator.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"
#include "tools/companion/map_files.h"
#include "tools/companion/tool_errors.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;
using testing::runTool;
using testing::ToolRun;

// Frames run from 0000 to 0600 in steps of 0.5 hour with both ends counted, so 6 / 0.5 + 1 = 13,
// the value of kFrames. A change to the times or the step here must be carried to kFrames and to
// timeRun(6), which describes the same run to the generator.
const std::string kRun =
    "map --from 42,71 --flux 120 --date 3/1 --time 0000 --until 0600 --step 0.5 --kind MUF "
    "--cutoffs 7,14,21 --mode 2 --pictures .";
const std::string kMovie = kRun + " -o T.MOV";
constexpr int kFrames = 13;

// The first frame carries the movie's own name and later ones take the number as extension, so 13
// frames are T.MOV, T.1 and so on up to T.12.
std::string frameName(int k) {
    return k == 0 ? "T.MOV" : "T." + std::to_string(k);
}

// The settings and times of kRun.
Settings runSettings() {
    // No place name or zone: the command line of kRun gives none.
    return testSettings(
        {.displayMode = 2, .timeZone = "", .location = "", .latitude = 42, .longitude = 71});
}
// Both flux ends and both dates are equal, so only the hour moves from frame to frame. hourTo sets
// the number of frames: 6 gives 13 and 2 gives 5.
MapRun timeRun(float hourTo) {
    return MapRun{.fluxFrom = 120,
                  .fluxTo = 120,
                  .monthFrom = 3,
                  .dayFrom = 1,
                  .monthTo = 3,
                  .dayTo = 1,
                  .hourTo = hourTo,
                  .hourStep = 0.5f};
}

// Returns the names rather than a count, so a failed comparison with the empty vector prints which
// files were left behind.
std::vector<std::string> temporaries(const fs::path& dir) {
    std::vector<std::string> found;
    for (const std::string& name : testing::fileNames(dir))
        if (name.starts_with(kTemporaryPrefix)) found.push_back(name);
    return found;
}

TEST(PredictMapJobs, FramesAreTheGeneratorsWhateverTheJobs) {
    TempDir dir;
    dir.write("WORLD2.PIC", testing::screenImageFile(testing::patternPage(5)));

    // The generator's own frames for the same run.
    Settings s = runSettings();
    // This path is relative while the frames are read back under dir.path(), so the test depends
    // on both naming the same folder.
    s.mapPath = "GEN/";
    fs::create_directory(dir.path() / "GEN");
    HeadlessFrontEnd front;
    Console con(front);
    const BandSprites sprites = buildBandSprites(con, s);
    MapRun run = timeRun(6);
    run.saveName = "T.MOV";
    ASSERT_EQ(generateMaps(con, s, sprites, run).framesSaved, kFrames);

    // One job is the plain sequential case, 3 does not divide the 13 frames evenly, and 16 is more
    // jobs than there are frames, so some have none to draw.
    for (const std::string jobs : {"1", "3", "16"}) {
        const fs::path out = dir.path() / ("J" + jobs);
        fs::create_directory(out);
        ToolRun r = runTool("tarvel-predict", kRun + " --jobs " + jobs + " -o J" + jobs + "/T.MOV",
                            dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        std::set<std::string> expected;
        for (int k = 0; k < kFrames; ++k) {
            expected.insert(frameName(k));
            EXPECT_EQ(fileBytes(out / frameName(k)), fileBytes(dir.path() / "GEN" / frameName(k)))
                << "jobs " << jobs << " frame " << k;
        }
        // Comparing the whole set of names also catches what the loop above cannot: an extra frame
        // or a temporary file left in the output folder.
        EXPECT_EQ(testing::fileNames(out), expected) << "jobs " << jobs;
    }
}

TEST(PredictMapJobs, ARunThatCannotPutItsFramesInPlaceLeavesTheOldMovie) {
    TempDir dir;
    dir.write("WORLD2.PIC", testing::screenImageFile(testing::patternPage(6)));
    // Twenty old frames against 13 new ones: T.1 to T.12 have new counterparts, while T.13 to T.19
    // would be deleted as leftovers if the save succeeded. The check below covers both groups.
    for (int k = 0; k < 20; ++k) dir.write(frameName(k), "old frame " + std::to_string(k));
    fs::remove(dir.path() / "T.7");
    fs::create_directory(dir.path() / "T.7");  // no frame can be renamed over a folder

    ToolRun r = runTool("tarvel-predict", kMovie + " --jobs 4", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("T.7"), std::string::npos) << r.err;
    // The blocked frame is in the middle of the movie, so frames numbered below 7 must be
    // unchanged too, whatever order the save works in, and the surplus frames from 13 on must not
    // have been cleared before the save was sure to succeed.
    for (int k = 0; k < 20; ++k) {
        if (k == 7) continue;
        EXPECT_EQ(dir.read(frameName(k)), "old frame " + std::to_string(k)) << k;
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "T.7"));
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
}

TEST(PredictMapJobs, TemporaryFilesOfAKilledRunAreRemoved) {
    TempDir dir;
    dir.write("WORLD2.PIC", testing::screenImageFile(testing::patternPage(7)));
    // Both names follow the pattern of prefix, target frame name, dot and a six-character suffix,
    // one for the first frame and one for a numbered frame.
    dir.write(std::string(kTemporaryPrefix) + "T.MOV.a1b2c3", "half a frame");
    dir.write(std::string(kTemporaryPrefix) + "T.4.XyZ123", "another");
    ToolRun r = runTool("tarvel-predict", kMovie + " --jobs 2", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
    // T.12 is the last of the 13 frames, so finding it at full size shows that the run also
    // finished its own movie after the cleanup.
    EXPECT_EQ(dir.read("T.12").size(), 16391u);
}

TEST(PredictMapJobs, AReplacedMovieIsTheNewOneAndItsOldFramesGoAfterTheRun) {
    TempDir dir;
    dir.write("WORLD2.PIC", testing::screenImageFile(testing::patternPage(8)));
    for (int k = 0; k < 20; ++k) dir.write(frameName(k), "old frame " + std::to_string(k));
    ToolRun r = runTool("tarvel-predict", kMovie + " --jobs 3", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The old frames hold a dozen or so bytes of text, so the size alone tells a new frame from an
    // old one.
    for (int k = 0; k < kFrames; ++k) EXPECT_EQ(dir.read(frameName(k)).size(), 16391u) << k;
    for (int k = kFrames; k < 20; ++k) EXPECT_FALSE(fs::exists(dir.path() / frameName(k))) << k;
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
}

TEST(PredictMapJobs, JobsAreAWholeNumberForMapOnly) {
    TempDir dir;
    struct Case {
        std::string args, message;
    };
    // The folder has no world picture, so these messages have to come from checking the arguments.
    // Such errors end with status 2, while a save that fails ends with status 1.
    const Case kCases[] = {
        {kMovie + " --jobs 0", "--jobs: '0' is out of range"},
        {kMovie + " --jobs two", "--jobs: 'two'"},
        {"grid --from 42,71 --flux 120 --date 3/1 --time 0000 --kind MUF --cutoffs 7,14,21 "
         "--jobs 2",
         "--jobs does not apply to grid"},
    };
    for (const Case& c : kCases) {
        ToolRun r = runTool("tarvel-predict", c.args, dir.path());
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST(PredictMapJobs, ASaveThatMeetsAnotherOwnersLockWaitsAndSaysSo) {
    TempDir dir;
    dir.write("WORLD2.PIC", testing::screenImageFile(testing::patternPage(10)));
    std::shared_ptr<FolderLock> lock = lockFolder(dir.path(), true);
    ASSERT_TRUE(lock);
    // runTool returns only when the tool has ended, and the tool waits for this lock, so another
    // thread has to release it; releasing after runTool would hang the test. The waiting message
    // appears only if the tool meets the lock within these 300 milliseconds.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.reset();
    });
    ToolRun r = runTool("tarvel-predict", kMovie + " --jobs 2", dir.path());
    release.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("waiting for another program saving in"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("T.12").size(), 16391u);
}

using Folder = std::map<std::string, std::string>;

// The folder's files but the world picture and the tool runner's standard error.
Folder folderBytes(const fs::path& dir) {
    // Two Folder values are equal only when names and bytes both match, so a missing frame, a
    // surplus frame or a stray temporary file counts as a difference.
    Folder out;
    for (const std::string& name : testing::fileNames(dir))
        if (name != "WORLD2.PIC" && name != ".stderr") out[name] = fileBytes(dir / name);
    return out;
}

// Two tarvel-predict runs saving movies of 13 and 7 frames (other fluxes)
// into one folder, 20 rounds each: whenever the folder is looked at under its
// lock it holds one whole movie of one of them.
TEST(PredictMapJobs, TwoToolsSavingIntoOneFolderNeverMixAMovie) {
    TempDir dir;
    dir.write("WORLD2.PIC", testing::screenImageFile(testing::patternPage(11)));
    const std::string runs[] = {
        kRun + " --jobs 2 -o T.MOV",
        "map --from 42,71 --flux 150 --date 3/1 --time 0000 --until 0300 --step 0.5 --kind MUF "
        "--cutoffs 7,14,21 --mode 2 --pictures . --jobs 2 -o T.MOV"};
    std::vector<Folder> movies;
    // The reference movies are made one after the other in the same folder. The second has 7
    // frames (0 to 3 hours by 0.5), so its size check also proves that T.7 to T.12 of the first
    // were removed.
    for (const std::string& args : runs) {
        ASSERT_EQ(runTool("tarvel-predict", args, dir.path()).status, 0);
        movies.push_back(folderBytes(dir.path()));
    }
    ASSERT_EQ(movies[0].size(), 13u);
    ASSERT_EQ(movies[1].size(), 7u);
    std::atomic<int> failed{0};
    std::vector<std::thread> tools;
    tools.reserve(2);
    for (int t = 0; t < 2; ++t)
        tools.emplace_back([&, t] {
            // Each tool's standard error goes through a file of its own.
            const fs::path scratch =
                dir.path() / ".." / (dir.path().filename().string() + "-" + std::to_string(t));
            // The scratch folders are siblings of the watched folder, named after it with -0 and
            // -1 added, so they stay out of what folderBytes reads.
            fs::create_directory(scratch);
            for (int round = 0; round < 20; ++round)
                if (ToolRun r = runTool("tarvel-predict", runs[t], scratch); r.status != 0) {
                    ++failed;
                    ADD_FAILURE() << r.status << ": " << r.err;
                }
        });
    std::atomic<bool> done{false};
    int looks = 0, mixed = 0;
    std::thread watcher([&] {
        while (!done) {
            // The lock is held just for the reading and dropped before the comparison and the
            // pause, which lets the tools take their turns. The folder already holds the second
            // reference movie, so a look before the first save is valid too.
            std::shared_ptr<FolderLock> lock = lockFolder(dir.path(), true);
            Folder now = folderBytes(dir.path());
            lock.reset();
            ++looks;
            if (now != movies[0] && now != movies[1]) ++mixed;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (std::thread& t : tools) t.join();
    for (int t = 0; t < 2; ++t)
        fs::remove_all(dir.path() / ".." /
                       (dir.path().filename().string() + "-" + std::to_string(t)));
    // The flag must be set before the join, since the watcher loops until it sees it.
    done = true;
    watcher.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(mixed, 0) << "of " << looks << " looks";
    // Guards against an empty pass: with few or no looks, zero mixed movies would prove nothing.
    EXPECT_GT(looks, 10);
    const Folder last = folderBytes(dir.path());
    EXPECT_TRUE(last == movies[0] || last == movies[1]);
}

// The tool's movie save, 5 frames over an old 8-frame movie, killed or failed
// at each file operation in turn: the old movie or the new one, never a mix.
struct ToolSave {
    TempDir dir;
    Settings settings;
    MapRun run;
    Folder before;
    ToolSave() {
        dir.write("WORLD2.PIC", testing::screenImageFile(testing::patternPage(9)));
        settings = runSettings();
        run = timeRun(2);
        reset();
    }
    // Every round must start from the same state, so whatever the last fault left is deleted,
    // folders included, and the eight old frames are written again. The same bytes stay in before
    // for comparison.
    void reset() {
        for (const std::string& name : testing::fileNames(dir.path()))
            if (name != "WORLD2.PIC") fs::remove_all(dir.path() / name);
        before.clear();
        for (int k = 0; k < 8; ++k) before[frameName(k)] = "old frame " + std::to_string(k);
        for (const auto& [name, bytes] : before) dir.write(name, bytes);
    }
    // The frames written, or the tool's message.
    std::string save() {
        // Success gives the frame count as text, "5" for this run, and a FileError gives its
        // message, so one string tells the callers which outcome they have.
        try {
            return std::to_string(tools::writeMapFiles(settings, run, dir.path().string(),
                                                       (dir.path() / "T.MOV").string(), 2));
        } catch (const tools::FileError& e) {
            return e.message;
        }
    }
};

TEST(PredictMapFaults, AKilledOrFailedMovieSaveLeavesTheOldMovieOrTheNew) {
    ToolSave t;
    // A save without faults supplies the reference result. Its five files show that the old T.5,
    // T.6 and T.7 were removed.
    ASSERT_EQ(t.save(), "5");
    const Folder after = folderBytes(t.dir.path());
    ASSERT_EQ(after.size(), 5u);
    int kills = 0;
    // Each round kills the save one file operation later. The loop has no fixed bound: it ends
    // when n is past the last operation and the child finishes normally with status 0.
    for (int n = 1;; ++n) {
        t.reset();
        pid_t pid = ::fork();
        // The child has its own copy of the fault setting, so the parent stays unaffected. It
        // leaves through _exit so that it neither runs the rest of the test nor flushes output
        // buffers copied from the parent.
        if (pid == 0) {
            injectFileFault(n, FaultKind::Kill);
            t.save();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // Stands for the start of the next run. It may complete an interrupted save as well as
        // delete temporaries, so the folder is judged only after it.
        removeStaleTemporaries(t.dir.path());
        const Folder now = folderBytes(t.dir.path());
        EXPECT_TRUE(now == t.before || now == after) << "kill at operation " << n;
        if (WEXITSTATUS(status) == 0) {
            EXPECT_EQ(now, after);
            break;
        }
        ASSERT_EQ(WEXITSTATUS(status), 137);
        ++kills;
    }
    int failures = 0;
    for (int n = 1;; ++n) {
        t.reset();
        injectFileFault(n, FaultKind::Fail);
        const std::string said = t.save();
        // Read before the next line sets the fault anew, which keeps the checks below from running
        // into a fault still pending. A fault that was not met means n is past the last operation.
        const bool met = injectedFaultMet();
        injectFileFault(0, FaultKind::Fail);
        const std::string at = "failure at operation " + std::to_string(n) + ": " + said;
        if (!met) {
            EXPECT_EQ(said, "5");
            EXPECT_EQ(folderBytes(t.dir.path()), after);
            break;
        }
        ++failures;
        if (said == "5") {  // the call was tried again
            EXPECT_EQ(folderBytes(t.dir.path()), after) << at;
        } else if (said.find("the old files stay") != std::string::npos ||
                   said.starts_with("cannot write")) {
            // When the message says the old files stay, they must already be there, with no help
            // from a cleanup.
            EXPECT_EQ(folderBytes(t.dir.path()), t.before) << at;
        } else if (said.find("the next run in the folder finishes") != std::string::npos) {
            // Here the new movie was already decided on, and the cleanup has to carry it through
            // to the complete result.
            removeStaleTemporaries(t.dir.path());
            EXPECT_EQ(folderBytes(t.dir.path()), after) << at;
        } else {  // an older frame that could not be removed stays, but never next to the new
            ASSERT_NE(said.find("cannot remove the older frame"), std::string::npos) << at;
            EXPECT_NE(said.find("the movie plays its 5 new frames"), std::string::npos) << at;
            removeStaleTemporaries(t.dir.path());  // as the next run does
            Folder now = folderBytes(t.dir.path());
            for (const auto& [name, bytes] : after) EXPECT_EQ(now.at(name), bytes) << at;
            // The new frames end at T.4, so a surviving T.5 would continue the movie with an old
            // picture. T.6 or T.7 may remain, because the gap at T.5 separates them from the new
            // frames.
            EXPECT_EQ(now.count("T.5"), 0u) << at;
        }
        EXPECT_EQ(temporaries(t.dir.path()), std::vector<std::string>{}) << at;
    }
    // Shows that the faults really reached the save; if none did, the first child would end with
    // status 0 and the loop would pass at once.
    EXPECT_GT(kills, 20);
    std::cout << "tool movie: " << kills << " kills, " << failures << " failures\n";
}

}  // namespace
}  // namespace tarvel
