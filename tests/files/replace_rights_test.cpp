// Saves among other users' files: no link another user planted in a shared
// folder is followed, no file is replaced that its owner could not write or
// that the sticky bit keeps, a replaced file keeps its owner and mode, and a
// movie is put in place whole or not at all. The rules themselves are checked
// for any user; the cases with a second user's files need root to make them
// and run the saver as a user of no account (setresuid in a child).
#include "files/replace_rights.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

#include "files/file_set.h"
#include "tests/support/folder_files.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;
using Folder = FolderFiles;

struct stat statOf(mode_t mode, uid_t uid) {
    struct stat info {};
    info.st_mode = mode;
    info.st_uid = uid;
    return info;
}

TEST(ReplaceRights, TheRulesAsTheKernelHasThem) {
    const uid_t me = ::geteuid(), other = me == kOtherUser ? kSaverUser : kOtherUser;
    struct Case {
        const char* what;
        mode_t folder;
        uid_t folderOwner, entryOwner;
        bool follow, replace;
    };
    const Case cases[] = {
        {"my folder, another's link", S_IFDIR | 0755, me, other, true, true},
        {"sticky shared folder, my link", S_IFDIR | 01777, other, me, true, true},
        {"sticky shared folder, its owner's link", S_IFDIR | 01777, other, other, true, false},
        {"sticky shared folder, another's link", S_IFDIR | 01777, kSaverUser + 1, other, false,
         false},
        {"sticky folder only its group writes", S_IFDIR | 01770, kSaverUser + 1, other, true,
         false},
        {"shared folder without the sticky bit", S_IFDIR | 0777, kSaverUser + 1, other, true, true},
    };
    for (const Case& c : cases) {
        const struct stat folder = statOf(c.folder, c.folderOwner);
        const struct stat entry = statOf(S_IFLNK | 0777, c.entryOwner);
        EXPECT_EQ(linkMayBeFollowed(folder, entry), c.follow) << c.what;
        // The superuser may replace whatever the sticky bit keeps; links bind it too.
        EXPECT_EQ(mayReplace(folder, entry), c.replace || me == 0) << c.what;
    }
}

// A link in a sticky folder anyone can write is followed when it is the
// user's own; one another user planted there is refused, and nothing is
// written anywhere, neither outside nor a temporary file beside the link.
TEST(ReplaceRights, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
    TempDir dir(TempDir::Stay);
    const fs::path shared = dir / "shared", outside = dir / "outside";
    fs::create_directories(shared);
    fs::create_directories(outside);
    fs::permissions(shared, fs::perms(01777));
    fillFolder(outside, {{"MINE", "keep"}, {"PRIVATE", "root's own"}});
    fs::create_symlink(outside / "MINE", shared / "OWN.MAP");
    EXPECT_TRUE(writeFileWhole(shared / "OWN.MAP", "map")) << "the user's own link";
    EXPECT_EQ(folderFiles(outside).at("MINE"), "map");

    if (!runningAsRoot()) GTEST_SKIP() << "another user's link needs root to be made";
    for (const char* name : {"STORM.MAP", "STORM.DES"}) {
        fs::create_symlink(outside / (name == std::string("STORM.MAP") ? "MINE" : "PRIVATE"),
                           shared / name);
        giveTo(shared / name, kOtherUser, 0);
    }
    ::chmod((outside / "PRIVATE").c_str(), 0600);
    const Folder sharedBefore = folderFiles(shared), outsideBefore = folderFiles(outside);
    EXPECT_FALSE(writeFileWhole(shared / "STORM.MAP", "map over"));
    FileSet set;
    EXPECT_FALSE(stageFile(set, shared / "STORM.DES", "description"));
    abandonFileSet(set);
    EXPECT_EQ(folderFiles(shared), sharedBefore);
    EXPECT_EQ(folderFiles(outside), outsideBefore);
    // The same link in a folder of its owner's is theirs to make: followed.
    ASSERT_EQ(::chown(shared.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_TRUE(writeFileWhole(shared / "STORM.MAP", "map over"));
    EXPECT_EQ(folderFiles(outside).at("MINE"), "map over");
}

// A file its owner could not write is not replaced (the superuser, as cp,
// replaces it but it keeps its mode); a file of another user that a second
// user may write keeps its owner, written in place.
TEST(ReplaceRights, AProtectedFileStaysAndAReplacedOneKeepsItsOwnerAndMode) {
    TempDir dir(TempDir::Stay);
    fillFolder(dir.path(), {{"TARVELII.DAT", "old"}, {"STORM.MAP", "old map"}});
    ::chmod((dir / "TARVELII.DAT").c_str(), 0444);
    const bool root = runningAsRoot();
    EXPECT_EQ(writeFileWhole(dir / "TARVELII.DAT", "new"), root);
    EXPECT_EQ(dir.read("TARVELII.DAT"), root ? "new" : "old");
    struct stat st {};
    ::stat((dir / "TARVELII.DAT").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    if (!root) GTEST_SKIP() << "another user's files need root to be made";

    giveTo(dir / "STORM.MAP", kOtherUser, 0640);
    EXPECT_TRUE(writeFileWhole(dir / "STORM.MAP", "root's map"));
    ::stat((dir / "STORM.MAP").c_str(), &st);
    EXPECT_EQ(dir.read("STORM.MAP"), "root's map");
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_gid, kOtherUser);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A second user: refused the protected file, and where the folder lets it
    // replace another's file it may write, the file keeps its owner.
    fs::permissions(dir.path(), fs::perms(0777));
    giveTo(dir / "TARVELII.DAT", kOtherUser, 0644);
    giveTo(dir / "STORM.MAP", kOtherUser, 0666);
    EXPECT_FALSE(
        asUser(kSaverUser, [&] { return writeFileWhole(dir / "TARVELII.DAT", "theirs"); }));
    EXPECT_EQ(dir.read("TARVELII.DAT"), "new");
    EXPECT_TRUE(asUser(kSaverUser, [&] { return writeFileWhole(dir / "STORM.MAP", "saver's"); }));
    ::stat((dir / "STORM.MAP").c_str(), &st);
    EXPECT_EQ(dir.read("STORM.MAP"), "saver's");
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

// Reads never wait on a FIFO, and a journal longer than any we write is
// neither read whole nor acted on.
TEST(ReplaceRights, ReadsAreBoundedAndNeverWaitOnAFifo) {
    TempDir dir(TempDir::Stay);
    ASSERT_EQ(::mkfifo((dir / "X.2").c_str(), 0600), 0);
    EXPECT_EQ(readFileBytes(dir / "X.2"), std::nullopt);
    EXPECT_EQ(errno, EINVAL);

    fillFolder(dir.path(), {{"STORM.MAP", "old"}, {".tarvel~STORM.MAP.Aa1Bb2", "staged"}});
    const fs::path journal = dir / ".tarvel~[set].Cc3Dd4";
    const std::string text = "R .tarvel~STORM.MAP.Aa1Bb2\tSTORM.MAP\nEND\n";
    {
        const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // A gigabyte of nothing (sparse), then a journal's lines that would act.
        const off_t end = off_t{1} << 30;
        ASSERT_EQ(::pwrite(fd, "\n", 1, 0), 1);
        ASSERT_EQ(::pwrite(fd, text.data(), text.size(), end), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }
    removeStaleTemporaries(dir.path());
    EXPECT_EQ(folderFiles(dir.path()), (Folder{{"STORM.MAP", "old"}, {"X.2", "<not a file>"}}));
    const std::vector<std::string> many(kJournalMostBytes / 200, std::string(200, 'B'));
    EXPECT_EQ(journalText({{{".tarvel~A.x", "A"}}, many}), std::nullopt) << "too long to write";
}

}  // namespace
}  // namespace tarvel
