// A movie among other users' files and under a failing folder listing: put
// in place whole, or not at all.
#include "render/movie_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "tests/support/folder_files.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;
using Folder = FolderFiles;

// A movie saved over an older one in a sticky folder where one old frame is
// another user's: whether that frame is to be replaced or removed, the save
// fails before anything changes, and the next save does not mix either.
TEST(MovieFiles, AnotherUsersFrameInAStickyFolderFailsTheWholeMovie) {
    if (!runningAsRoot()) GTEST_SKIP() << "another user's files need root to be made";
    for (const char* theirs : {"X.1", "X.3", "X.5"}) {
        TempDir dir(TempDir::Stay);
        const fs::path shared = dir / "shared";
        fs::create_directories(shared);
        fs::permissions(dir.path(), fs::perms(0755));
        fs::permissions(shared, fs::perms(01777));
        Folder old;
        for (int k = 0; k < 8; ++k)
            old[k == 0 ? "X.MOV" : "X." + std::to_string(k)] = "old " + std::to_string(k);
        fillFolder(shared, old);
        for (const auto& [name, bytes] : old)
            giveTo(shared / name, name == theirs ? kOtherUser : kSaverUser, 0666);
        const Folder before = folderFiles(shared);
        for (int round = 0; round < 2; ++round) {
            const bool saved = asUser(kSaverUser, [&] {
                MovieFiles movie = startMovieFiles(shared, "X.MOV");
                for (int k = 0; k < 3; ++k)
                    if (!addMovieFrame(movie, shared / movieFrameName("X.MOV", k), "new")) {
                        abandonMovieFiles(movie);
                        return false;
                    }
                fs::path failed;
                return finishMovieFiles(movie, false, failed) == CommitEnd::Done;
            });
            EXPECT_FALSE(saved) << theirs;
            EXPECT_EQ(folderFiles(shared), before) << theirs << ", round " << round;
        }
    }
}

// The listing of the folder for the older frames fails: the save fails and
// the old movie stays, not the new frames followed by old ones.
TEST(MovieFiles, AFailedListingFailsTheMovie) {
    TempDir dir(TempDir::Stay);
    Folder old;
    for (int k = 0; k < 12; ++k)
        old[k == 0 ? "X.MOV" : "X." + std::to_string(k)] = "old " + std::to_string(k);
    fillFolder(dir.path(), old);
    MovieFiles movie = startMovieFiles(dir.path(), "X.MOV");
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(addMovieFrame(movie, dir / movieFrameName("X.MOV", k), "new"));
    injectFileFault(1, FaultKind::Fail, FaultCalls::Listings);
    fs::path failed;
    const CommitEnd end = finishMovieFiles(movie, false, failed);
    EXPECT_TRUE(injectedFaultMet());
    injectFileFault(0, FaultKind::Fail);
    EXPECT_EQ(end, CommitEnd::NotWritten);
    EXPECT_EQ(failed.filename(), "X.MOV");
    EXPECT_EQ(folderFiles(dir.path()), old);
}

}  // namespace
}  // namespace tarvel
