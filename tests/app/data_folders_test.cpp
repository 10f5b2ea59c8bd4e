// Where the program works: the user's folder from the environment, the
// installed data folder beside the executable, and the working-folder rule with
// a fake home and a fake installed data folder.
#include "app/data_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/immutable.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// Checks which folder chooseWorkingFolder picks and what it writes there: a named folder first,
// then a current folder holding the settings or a world picture, then the user's folder, filled
// from the installed files. The Places fixture lays out a scratch tree for these tests, and names
// lists what a folder holds afterwards. The tests look at the disk as well as at the returned
// folder, copies and notices, so a wrong write shows up even when the answer is right. The lookups
// of the user's and the installed folder are tested by themselves.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A directory is listed in no fixed order; the set makes the result comparable with an expected
// list.
std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

TEST(DataFolders, UserFolderFromTheEnvironment) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string folder;
    };
    // An absolute XDG folder wins and needs no home. Unset, empty or relative, it is passed over
    // for .local/share under the home, and with no usable home either the result is an empty path.
    const Case cases[] = {
        {"/data", "/home/ann", "/data/tarvel2"},
        {nullptr, "/home/ann", "/home/ann/.local/share/tarvel2"},
        {"", "/home/ann", "/home/ann/.local/share/tarvel2"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/tarvel2"},
        {"/data", nullptr, "/data/tarvel2"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(userDataFolder(c.xdg, c.home).string(), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(DataFolders, InstalledFolderIsShareBesideBin) {
    TempDir dir;
    writeFile(dir / "opt/bin/tarvel", "");
    // The executable alone is not enough: the answer stays empty until the share folder really
    // exists.
    EXPECT_EQ(installedDataFolder(dir / "opt/bin/tarvel"), fs::path());
    fs::create_directories(dir / "opt/share/tarvel2");
    EXPECT_EQ(installedDataFolder(dir / "opt/bin/tarvel"), dir / "opt/share/tarvel2");
    // A build-tree executable has no share/ beside its folder.
    writeFile(dir / "build/app/tarvel", "");
    EXPECT_EQ(installedDataFolder(dir / "build/app/tarvel"), fs::path());
}

// A current folder, a home and an installed data folder with the four
// installation files.
struct Places {
    TempDir dir;
    FolderPlaces places;
    Places() {
        fs::create_directories(dir / "here");
        places.current = dir / "here";
        // This folder is only named, not made, so a test can tell whether chooseWorkingFolder
        // created it.
        places.user = dir / "home/.local/share/tarvel2";
        places.installed = dir / "usr/share/tarvel2";
        // Each file's bytes carry its own name, as in "installed WORLD1.PIC", so a copy can be
        // traced to its source and told from a user's own file.
        for (const char* name : {"TARVELII.DAT", "WORLD1.PIC", "WORLD2.PIC", "DEFAULTS.PIC"})
            writeFile(places.installed / name, std::string("installed ") + name);
    }
};

TEST(WorkingFolder, NamedOrCurrentFolderIsUsedAsItIs) {
    struct Case {
        std::string named;     // relative to the scratch folder; "" none
        std::string fileHere;  // a file in the current folder; "" none
        std::string folder;    // expected, relative to the scratch folder
    };
    const Case cases[] = {
        {"maps", "", "maps"},       {"maps", "TARVELII.DAT", "maps"}, {"", "TARVELII.DAT", "here"},
        {"", "WORLD1.PIC", "here"}, {"", "WORLD2.PIC", "here"},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case, so that files left by one case cannot decide the next.
        Places p;
        if (!c.named.empty()) {
            fs::create_directories(p.dir / c.named);
            p.places.named = p.dir / c.named;
        }
        if (!c.fileHere.empty()) writeFile(p.places.current / c.fileHere, "mine");
        WorkingFolder w = chooseWorkingFolder(p.places);
        EXPECT_EQ(w.folder, p.dir / c.folder) << c.named << " " << c.fileHere;
        EXPECT_TRUE(w.copied.empty());
        EXPECT_TRUE(w.notices.empty());
        // Installed files are at hand in this tree, so a seeding done by mistake would show here.
        EXPECT_FALSE(fs::exists(p.places.user)) << "the user's folder is left alone";
        if (!c.fileHere.empty()) {
            // The file put there is still alone: the current folder is used without adding the
            // missing installation files.
            EXPECT_EQ(names(p.places.current), std::set{c.fileHere});
        }
    }
}

TEST(WorkingFolder, UnusableFoldersAreNamed) {
    Places p;
    writeFile(p.dir / "afile", "x");
    struct Case {
        fs::path named;
        std::string message;
    };
    const Case cases[] = {
        {p.dir / "nowhere",
         "cannot use the folder '" + (p.dir / "nowhere").string() + "': no such folder"},
        {p.dir / "afile",
         "cannot use the folder '" + (p.dir / "afile").string() + "': not a folder"},
    };
    for (const Case& c : cases) {
        p.places.named = c.named;
        try {
            chooseWorkingFolder(p.places);
            ADD_FAILURE() << c.named;
        } catch (const FolderError& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
    // The user's folder cannot be made where a file stands in its way.
    p.places.named.clear();
    // The user's folder lies below home/.local, so a plain file of that name stops the folders
    // under it from being made.
    writeFile(p.dir / "home/.local", "in the way");
    try {
        chooseWorkingFolder(p.places);
        ADD_FAILURE() << "a file in the way of the user's folder";
    } catch (const FolderError& e) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the reason after the colon open.
        EXPECT_EQ(e.message.rfind("cannot make the folder '" + p.places.user.string() + "': ", 0),
                  0u)
            << e.message;
    }
}

TEST(WorkingFolder, UserFolderIsSeededOnceAndNeverOverwritten) {
    Places p;
    // An unrelated file does not make the current folder a working folder; the choice must still
    // fall on the user's folder.
    writeFile(p.places.current / "NOTES.TXT", "not the program's");
    // The installed settings are made read-only so that a copy which kept the permissions would be
    // caught below.
    fs::permissions(p.places.installed / "TARVELII.DAT", fs::perms::owner_read);

    WorkingFolder first = chooseWorkingFolder(p.places);
    EXPECT_EQ(first.folder, p.places.user);
    // In sorted order, because the list of copied files is compared element by element.
    const std::vector<std::string> all = {"DEFAULTS.PIC", "TARVELII.DAT", "WORLD1.PIC",
                                          "WORLD2.PIC"};
    EXPECT_EQ(first.copied, all);
    EXPECT_EQ(names(p.places.user), std::set<std::string>(all.begin(), all.end()));
    for (const std::string& name : all)
        EXPECT_EQ(fileBytes(p.places.user / name), "installed " + name);
    // The user's settings file can be written even when the installed one cannot.
    EXPECT_NE(fs::status(p.places.user / "TARVELII.DAT").permissions() & fs::perms::owner_write,
              fs::perms::none);

    // The user's own settings stay; a removed picture comes back.
    writeFile(p.places.user / "TARVELII.DAT", "the user's settings");
    writeFile(p.places.user / "STORM.MAP", "a map");
    fs::remove(p.places.user / "WORLD2.PIC");
    WorkingFolder second = chooseWorkingFolder(p.places);
    // Only the missing file is copied on the second call; the changed settings and the map must
    // come through untouched.
    EXPECT_EQ(second.copied, std::vector<std::string>{"WORLD2.PIC"});
    EXPECT_EQ(fileBytes(p.places.user / "TARVELII.DAT"), "the user's settings");
    EXPECT_EQ(fileBytes(p.places.user / "STORM.MAP"), "a map");
    EXPECT_EQ(fileBytes(p.places.user / "WORLD2.PIC"), "installed WORLD2.PIC");

    // A third call finds all four files in place and so has nothing to copy.
    EXPECT_TRUE(chooseWorkingFolder(p.places).copied.empty());
    EXPECT_EQ(names(p.places.current), std::set<std::string>{"NOTES.TXT"});
}

TEST(WorkingFolder, AFailedCopyIsANoticeAndLeavesNothingBehind) {
    Places p;
    // With the settings already there, three of the four installed files remain to be copied,
    // which gives the three notices expected below.
    writeFile(p.places.user / "TARVELII.DAT", "the user's settings");
    // Write protection: the permission bits, or for root the immutable flag.
    fs::permissions(p.places.user, fs::perms::owner_read | fs::perms::owner_exec);
    std::optional<Immutable> guard;
    // Root is not held back by permission bits, so the immutable flag has to stop the copies
    // instead. Where the flag cannot be set the test is skipped, since the copies would succeed.
    if (geteuid() == 0) {
        guard.emplace(p.places.user);
        if (!guard->isSet()) GTEST_SKIP() << "the file system cannot make a folder immutable";
    }
    WorkingFolder w = chooseWorkingFolder(p.places);
    // The flag goes first, because the permissions of an immutable folder cannot be changed. Both
    // are lifted before the checks, so the scratch folder can be removed even if one of them
    // fails.
    guard.reset();
    fs::permissions(p.places.user, fs::perms::owner_all);
    EXPECT_EQ(w.folder, p.places.user);
    EXPECT_TRUE(w.copied.empty());
    ASSERT_EQ(w.notices.size(), 3u);
    EXPECT_EQ(w.notices[0].rfind("cannot copy '" + (p.places.installed / "DEFAULTS.PIC").string() +
                                     "' to '" + p.places.user.string() + "': ",
                                 0),
              0u)
        << w.notices[0];
    // A failed copy must not leave an empty or partial file, which a later start would take for a
    // file already present.
    EXPECT_EQ(names(p.places.user), std::set<std::string>{"TARVELII.DAT"});
    EXPECT_EQ(fileBytes(p.places.user / "TARVELII.DAT"), "the user's settings");
}

TEST(WorkingFolder, WithoutInstalledFilesNoUserFolderIsMade) {
    Places p;
    // An empty path stands for no installed data folder, the same value installedDataFolder gives
    // when it finds none.
    p.places.installed.clear();
    try {
        chooseWorkingFolder(p.places);
        ADD_FAILURE() << "no folder to work in";
    } catch (const FolderError& e) {
        EXPECT_EQ(e.message, "'TARVELII.DAT' not found: the current folder '" +
                                 p.places.current.string() + "' holds none, '" +
                                 p.places.user.string() +
                                 "' does not exist and no installed files were found to put in "
                                 "it (give --folder DIR)");
    }
    // The check is on the parent, so a half-made chain of folders is caught as well.
    EXPECT_FALSE(fs::exists(p.dir / "home/.local"));

    // A user's folder already there is used, and said to be empty.
    fs::create_directories(p.places.user);
    WorkingFolder w = chooseWorkingFolder(p.places);
    EXPECT_EQ(w.folder, p.places.user);
    EXPECT_TRUE(fs::is_directory(p.places.user));
    // The same lack of installed files is an error when the user's folder does not exist, but only
    // a notice when it does.
    EXPECT_EQ(w.notices, std::vector<std::string>{"no installation files found to put in '" +
                                                  p.places.user.string() + "'"});
}

}  // namespace
}  // namespace tarvel
