// The forms among files they must not touch, and the folder they let go: the
// key wait after a map or movie holds no lock; a protected map or settings
// file, and links another user planted, are refused with the forms' notices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/folder_lock.h"
#include "files/system_calls.h"
#include "screens/defaults_screen.h"
#include "screens/make_map.h"
#include "screens/make_movie.h"
#include "settings/settings_file.h"
#include "tests/screens/form_fixture.h"
#include "tests/support/other_user.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;
using ProtectedFiles = FormFixture;

// True when another process can take the lock of `folder` at once.
bool lockFreeForAnother(const fs::path& folder) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ProtectedFiles, TheKeyWaitAfterAMapOrAMovieHoldsNoLock) {
    std::vector<bool> freeAtTheWait, heldWhileDrawing;
    auto probe = [&](std::vector<bool>& into) {
        return
            [&, into = &into](const Console&) { into->push_back(lockFreeForAnother(dir.path())); };
    };
    tabs(3);
    fe.keys("storm").key(key::Tab).keys("a map").key(key::F10);
    fe.check(probe(heldWhileDrawing)).delay(kRunSeconds).check(probe(freeAtTheWait)).keys(" ");
    fe.key(key::Esc);
    runScreen(makeMap);
    fe.key(key::Tab).keys("0200");
    tabs(4);
    fe.keys("gale").key(key::Tab).keys("a movie").key(key::F10);
    fe.check(probe(heldWhileDrawing)).delay(kRunSeconds).check(probe(freeAtTheWait)).keys(" ");
    fe.key(key::Esc);
    runScreen(makeMovie);
    EXPECT_EQ(heldWhileDrawing, (std::vector<bool>{false, false})) << "the description is staged";
    EXPECT_EQ(freeAtTheWait, (std::vector<bool>{true, true}));
    EXPECT_TRUE(dir.exists("STORM.MAP") && dir.exists("GALE.2"));
}

// A failure at each file operation in turn while a shorter movie replaces a
// longer one: where an old frame cannot be removed after the new ones are in
// place, the notice says so, and the movie plays only its own frames.
TEST_F(ProtectedFiles, AnOldFrameThatCannotBeRemovedLeavesTheNewMovieWhole) {
    int notices = 0;
    bool met = true;
    for (int n = 1; met; ++n) {
        for (int k = 0; k < 6; ++k)
            dir.write(k == 0 ? "GALE.MOV" : "GALE." + std::to_string(k), "old");
        fe.messages.clear();
        fe.key(key::Tab).keys("0200");
        tabs(4);
        fe.keys("gale");
        fe.check([n](const Console&) { injectFileFault(n, FaultKind::Fail); });
        fe.key(key::F10).delay(kRunSeconds);
        fe.check([&met](const Console&) {
            met = injectedFaultMet();
            injectFileFault(0, FaultKind::Fail);
        });
        fe.keys(" ").key(key::Esc);
        runScreen(makeMovie);
        injectFileFault(0, FaultKind::Fail);
        if (fe.messages.empty() || !fe.messages.front().starts_with("Cannot remove")) continue;
        ++notices;
        EXPECT_TRUE(fe.messages.front().ends_with("; the new movie is whole")) << fe.messages[0];
        EXPECT_FALSE(dir.exists("GALE.3")) << "call " << n;
        EXPECT_EQ(dir.read("GALE.2").size(), kScreenImageFileBytes);
        lockFolder(dir.path(), false);  // the next start removes the old frame moved aside
    }
    EXPECT_GT(notices, 0);
}

// A map its owner protected: the notice, and the old map stays (the superuser
// replaces it, as cp would, and it keeps its mode).
TEST_F(ProtectedFiles, AProtectedMapIsANoticeForItsOwner) {
    dir.write("STORM.MAP", "old");
    ::chmod((dir / "STORM.MAP").c_str(), 0444);
    tabs(3);
    fe.keys("storm");
    makeIt();
    fe.key(key::Esc);
    runScreen(makeMap);
    struct stat st {};
    ::stat((dir / "STORM.MAP").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    if (runningAsRoot()) {
        EXPECT_TRUE(fe.messages.empty());
        EXPECT_EQ(dir.read("STORM.MAP").size(), kScreenImageFileBytes);
    } else {
        EXPECT_EQ(fe.messages,
                  std::vector<std::string>{"Cannot write STORM.MAP; the old files stay"});
        EXPECT_EQ(dir.read("STORM.MAP"), "old");
    }
}

TEST_F(ProtectedFiles, AProtectedSettingsFileIsTheSettingsNotice) {
    ASSERT_TRUE(saveSettings(p.settings));
    const std::string before = dir.read(kSettingsFileName);
    ::chmod((dir / kSettingsFileName).c_str(), 0444);
    fe.keys("NEWTOWN").key(key::F10);
    if (!runningAsRoot()) fe.key(key::Esc);  // the screen stays after the notice
    runScreen(setDefaults);
    if (runningAsRoot()) {
        EXPECT_TRUE(fe.messages.empty());
        EXPECT_NE(dir.read(kSettingsFileName), before);
    } else {
        EXPECT_EQ(fe.messages, std::vector<std::string>{"The settings file could not be written"});
        EXPECT_EQ(dir.read(kSettingsFileName), before);
    }
    struct stat st {};
    ::stat((dir / kSettingsFileName).c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// A map's description and the map itself planted as links by another user in
// a shared folder: the notice, and nothing outside is written.
TEST_F(ProtectedFiles, LinksAnotherUserPlantedAreANotice) {
    if (!runningAsRoot()) GTEST_SKIP() << "another user's link needs root to be made";
    fs::create_directories(dir / "shared");
    fs::permissions(dir / "shared", fs::perms(01777));
    dir.write("mine.map", "keep");
    dir.write("mine.des", "keep too");
    fs::create_symlink(dir / "mine.map", dir / "shared/STORM.MAP");
    fs::create_symlink(dir / "mine.des", dir / "shared/STORM.des");
    giveTo(dir / "shared/STORM.MAP", kOtherUser, 0);
    giveTo(dir / "shared/STORM.des", kOtherUser, 0);
    p.settings.mapPath = "SHARED\\";
    tabs(3);
    fe.keys("storm").key(key::F10).key(key::Esc);
    runScreen(makeMap);
    EXPECT_EQ(fe.messages,
              std::vector<std::string>{"Cannot write SHARED\\STORM.des; the old files stay"});
    // Without a description the map itself is refused.
    fs::remove(dir / "shared/STORM.des");
    fe.messages.clear();
    tabs(3);
    fe.keys("storm").key(key::Tab).key(key::F10).delay(kRunSeconds).keys(" ").key(key::Esc);
    runScreen(makeMap);
    EXPECT_EQ(fe.messages,
              std::vector<std::string>{"Cannot write SHARED\\STORM.MAP; the old files stay"});
    EXPECT_EQ(dir.read("mine.map"), "keep");
    EXPECT_EQ(dir.read("mine.des"), "keep too");
    EXPECT_TRUE(fs::is_symlink(dir / "shared/STORM.MAP"));
}

}  // namespace
}  // namespace tarvel
