// The tools among files they must not touch: their own input, a link another
// user planted in a shared folder, a file its owner protected, a frame that is
// a FIFO or a link out of the movie's folder. Each is refused with status 1
// and the system's reason, and leaves every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/other_user.h"
#include "tests/support/temp_dir.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;
using testing::runTool;
using testing::ToolRun;

const std::string kMap =
    "map --from 42,71 --flux 120 --date 3/1 --time 0000 --kind MUF --cutoffs 7,14,21 --mode 2 "
    "--pictures ";

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

bool mentions(const ToolRun& run, const std::string& text) {
    return run.err.find(text) != std::string::npos;
}

TEST(ProtectedOutput, NoToolWritesOverItsOwnInput) {
    TempDir dir;
    const std::string map = testing::screenImageFile(testing::patternPage(3));
    dir.write("SELF.MAP", map);
    fs::create_symlink("SELF.MAP", dir / "LINK.png");
    fs::create_hard_link(dir / "SELF.MAP", dir / "SAME.png");
    for (const char* out : {"SELF.MAP", "LINK.png", "SAME.png"}) {
        ToolRun run = runTool("tarvel-export", std::string("png SELF.MAP -o ") + out, dir.path());
        EXPECT_EQ(run.status, 1) << out;
        EXPECT_TRUE(
            mentions(run, std::string("cannot write '") + out + "': it is the input 'SELF.MAP'"))
            << run.err;
        EXPECT_EQ(dir.read("SELF.MAP"), map) << out;
    }
    ToolRun other = runTool("tarvel-export", "png SELF.MAP -o OTHER.png", dir.path());
    EXPECT_EQ(other.status, 0) << other.err;

    // A map run's frames over its own world picture or settings file.
    dir.write("WORLD2.PIC", map);
    ToolRun run = runTool("tarvel-predict", kMap + ". -o WORLD2.PIC", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(mentions(run, "it is the input")) << run.err;
    EXPECT_EQ(dir.read("WORLD2.PIC"), map);
}

// A map or a file its owner protected: refused as its owner would be, with the
// reason; the superuser replaces a map as cp would, and the mode stays.
TEST(ProtectedOutput, AProtectedMapIsRefusedUnlessTheSuperuserReplacesIt) {
    TempDir dir;
    dir.write("WORLD2.PIC", testing::screenImageFile(testing::patternPage(6)));
    dir.write("STORM.MAP", "old");
    ::chmod((dir / "STORM.MAP").c_str(), 0444);
    ToolRun run = runTool("tarvel-predict", kMap + ". -o STORM.MAP", dir.path());
    if (runningAsRoot()) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(dir.read("STORM.MAP").size(), 16391u);
    } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(mentions(run, "cannot write") && mentions(run, "Permission denied") &&
                    mentions(run, "the old files stay"))
            << run.err;
        EXPECT_EQ(dir.read("STORM.MAP"), "old");
    }
    EXPECT_EQ(modeOf(dir / "STORM.MAP"), 0444u);
}

// A link of the user's own in a sticky folder anyone can write is followed;
// one another user planted there is not, for -o and for a map run alike.
TEST(ProtectedOutput, ALinkAnotherUserPlantedInASharedFolderIsRefused) {
    TempDir dir;
    dir.write("WORLD2.PIC", testing::screenImageFile(testing::patternPage(6)));
    fs::create_directories(dir / "shared");
    fs::permissions(dir / "shared", fs::perms(01777));
    dir.write("victim.csv", "keep");
    dir.write("VICTIM.MAP", "keep map");
    const std::string table = "path --from 42,71 --to 51,0 --date 6/21 --flux 150 --csv -o ";
    fs::create_symlink(dir / "victim.csv", dir / "shared/mine.csv");
    ToolRun own = runTool("tarvel-predict", table + "shared/mine.csv", dir.path());
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_NE(dir.read("victim.csv"), "keep");
    dir.write("victim.csv", "keep");

    if (!runningAsRoot()) GTEST_SKIP() << "another user's link needs root to be made";
    fs::create_symlink(dir / "victim.csv", dir / "shared/storm.csv");
    fs::create_symlink(dir / "VICTIM.MAP", dir / "shared/STORM.MAP");
    for (const char* link : {"shared/storm.csv", "shared/STORM.MAP"})
        giveTo(dir / link, kOtherUser, 0);
    ::chmod((dir / "VICTIM.MAP").c_str(), 0600);
    ToolRun csv = runTool("tarvel-predict", table + "shared/storm.csv", dir.path());
    ToolRun map = runTool("tarvel-predict", kMap + ". -o shared/STORM.MAP", dir.path());
    for (const ToolRun* run : {&csv, &map}) {
        EXPECT_EQ(run->status, 1);
        EXPECT_TRUE(mentions(*run, "cannot write") && mentions(*run, "Permission denied") &&
                    mentions(*run, "a link another user made"))
            << run->err;
    }
    EXPECT_EQ(dir.read("victim.csv"), "keep");
    EXPECT_EQ(dir.read("VICTIM.MAP"), "keep map");
    EXPECT_EQ(testing::fileNames(dir / "shared"),
              (std::set<std::string>{"STORM.MAP", "mine.csv", "storm.csv"}));

    // Another user's own file there, writable by all, stays theirs.
    dir.write("shared/theirs.csv", "theirs");
    giveTo(dir / "shared/theirs.csv", kOtherUser, 0666);
    fs::permissions(dir.path(), fs::perms(0755));
    fs::permissions(dir / "WORLD2.PIC", fs::perms(0644));
    EXPECT_TRUE(asUser(kSaverUser, [&] {
        ToolRun run = runTool("tarvel-predict", table + "shared/theirs.csv", dir / "shared");
        return run.status == 1 && mentions(run, "another user's file in a sticky folder");
    }));
    EXPECT_EQ(dir.read("shared/theirs.csv"), "theirs");
}

// A frame that is a FIFO is refused at once, not waited on; a frame that is a
// link out of the movie's folder fails the run, and nothing is left there.
TEST(ProtectedOutput, FramesThatAreFifosOrLinksOutOfTheFolderAreRefused) {
    TempDir dir;
    const std::string image = testing::screenImageFile(testing::patternPage(2));
    dir.write("STORM.MOV", image);
    dir.write("STORM.1", image);
    ASSERT_EQ(::mkfifo((dir / "STORM.2").c_str(), 0600), 0);
    ToolRun gif = runTool("tarvel-export", "gif STORM.MOV --mode 2 -o m.gif", dir.path());
    EXPECT_EQ(gif.status, 1);
    EXPECT_TRUE(mentions(gif, "cannot read") && mentions(gif, "STORM.2")) << gif.err;
    EXPECT_FALSE(dir.exists("m.gif"));

    dir.write("WORLD2.PIC", image);
    fs::create_directories(dir / "other");
    dir.write("other/T.1", "elsewhere");
    fs::create_symlink("other/T.1", dir / "T.1");
    dir.write("T.MOV", "old frame");
    ToolRun run =
        runTool("tarvel-predict",
                "map --from 42,71 --flux 120 --date 3/1 --time 0000 --until 0100 --step 1 "
                "--kind MUF --cutoffs 7,14,21 --mode 2 --pictures . -o T.MOV",
                dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(mentions(run, "cannot write") && mentions(run, "T.1") &&
                mentions(run, "the old files stay"))
        << run.err;
    EXPECT_EQ(testing::fileNames(dir / "other"), std::set<std::string>{"T.1"});
    EXPECT_EQ(dir.read("other/T.1"), "elsewhere");
    EXPECT_EQ(dir.read("T.MOV"), "old frame");
}

}  // namespace
}  // namespace tarvel
