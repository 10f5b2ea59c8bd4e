// Retrieve a map through the headless console: the scan notices, the list screen,
// showing a map in the display mode and colours of the settings, F10 to another
// directory, and maps that cannot be loaded when chosen.
#include "screens/retrieve_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/headless/headless.h"
#include "tests/screens/screen_testing.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

// Each test queues its keys and checks on the headless front end first and then calls retrieveMap,
// which plays the queue back as it reads the keyboard. A check therefore sees the console as it
// stands at that point in the queue, and whatever a lambda captures must outlive the call. Map
// files go into a temporary directory, each with its own tag as first data byte, so graphics[0]
// tells which one is on the page. After the call, scriptDone shows that the screen took the whole
// queue, and the settings, the selection and the notices are compared. The console is built on the
// front end and the program on the console, so the members must stay in this order.
struct RetrieveFixture : ::testing::Test {
    TempDir dir;
    HeadlessFrontEnd fe;
    Console con{fe};
    Program p{con};
    void SetUp() override { con.softKeyF9 = "@\r"; }
    void writeMaps(const std::string& folder, int count) {
        for (int i = 1; i <= count; ++i) {
            char name[32];
            // The two-digit number makes name order equal number order: M02 sorts before M10, so
            // entry i of the list is the map with tag i.
            std::snprintf(name, sizeof name, "%sM%02d.MAP", folder.c_str(), i);
            dir.write(name, imageBytes(i));
        }
    }
};

TEST_F(RetrieveFixture, EmptyDirectoryShowsTheNoticeAndReturnsAfterAKey) {
    // An empty directory and one that does not exist must give the same notice, and neither may
    // alter the path in the settings.
    for (const char* path : {"", "NOSUCH\\"}) {
        p.settings.mapPath = path;
        fe.check([](const Console& c) {
            EXPECT_EQ(rowText(c, 8).substr(14, 47),
                      "There are no Tarvels in the selected directory.");
            EXPECT_EQ(rowText(c, 10).substr(24, 27), "<press any key to continue>");
            // Index 14 in rowText and column 15 in attrAt are the same cell, as screen columns
            // count from 1.
            EXPECT_EQ(attrAt(c, 8, 15), makeAttr(14, 4));
        });
        fe.key(key::Down);
        retrieveMap(p);
        EXPECT_TRUE(fe.scriptDone()) << path;
        EXPECT_EQ(p.settings.mapPath, path);
    }
}

TEST_F(RetrieveFixture, ListScreenAndTheListBackOnTheSameEntryAfterAMap) {
    writeMaps("", 16);
    p.settings.displayMode = 2;
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 2),
                  "\xBA Velmorantworks               RETRIEVE A TARVEL                     "
                  "Tarvel II \xBA");
        // The label takes 19 of the 80 columns; an empty path leaves the other 61 blank.
        EXPECT_EQ(rowText(c, 23), "Current Directory: " + std::string(61, ' '));
        EXPECT_EQ(rowText(c, 24), std::string(79, '\xC4') + " ");
        EXPECT_EQ(rowText(c, 25),
                  "Esc - return to main menu                                F10 - change "
                  "directory ");
        EXPECT_EQ(attrAt(c, 23, 1), makeAttr(7, 9));
        EXPECT_EQ(attrAt(c, 23, 79), makeAttr(7, 9));
        EXPECT_EQ(attrAt(c, 2, 40), makeAttr(15, 7));
        EXPECT_EQ(rowText(c, 7).substr(3, 3), "M01");
        // makeAttr(4, 14) marks the highlighted entry; the other entries have the two colours
        // swapped, as the check on M16 shows.
        EXPECT_EQ(attrAt(c, 7, 4), makeAttr(4, 14));
    });
    // End goes to entry 16 and Up to entry 15, so the map opened is neither the first nor the
    // last.
    fe.key(key::End).key(key::Up).key(key::Enter);
    fe.check([](const Console& c) {
        EXPECT_EQ(c.mode, 2);
        EXPECT_EQ(c.graphics[0], 15);  // M15 is on the graphics page
    });
    fe.keys("x");
    fe.check([](const Console& c) {
        EXPECT_EQ(c.mode, 0);
        // The list comes back scrolled, with the chosen entry in its top row, 7, and M16 below it.
        EXPECT_EQ(rowText(c, 7).substr(3, 3), "M15");
        EXPECT_EQ(attrAt(c, 7, 4), makeAttr(4, 14));
        EXPECT_EQ(rowText(c, 8).substr(3, 3), "M16");
        EXPECT_EQ(attrAt(c, 8, 4), makeAttr(14, 4));
        EXPECT_EQ(rowText(c, 23).substr(0, 19), "Current Directory: ");
    });
    fe.key(key::Esc);
    retrieveMap(p);
    EXPECT_TRUE(fe.scriptDone());
    // The selection counts from 1, so M15 is 15 and not 14.
    EXPECT_EQ(p.mapSelection, 15);
}

TEST_F(RetrieveFixture, MapShownInTheModeAndColoursOfTheSettings) {
    writeMaps("", 1);
    struct Case {
        float displayMode;
        int mode;
    };
    // A displayMode of 0 is shown in mode 2, just as 2 is.
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{0, 2}}) {
        p.settings.displayMode = c.displayMode;
        p.settings.mapBackground = 3;
        p.settings.mapPalette = 1;
        // Colours left by the round before would satisfy the checks below, so they are set to 0
        // first and only showing the map can bring in 3 and 1.
        setMapColours(con, 0, 0);
        fe.key(key::Enter);
        fe.check([c](const Console& k) {
            EXPECT_EQ(k.mode, c.mode);
            EXPECT_EQ(k.graphics[0], 1);
            // The colours are compared only in mode 1; in mode 2 the test makes no demand on them.
            if (c.mode == 1) {
                EXPECT_EQ(k.mapBackground, 3);
                EXPECT_EQ(k.mapPalette, 1);
            }
        });
        fe.key(key::Enter).key(key::Esc);
        retrieveMap(p);
        EXPECT_TRUE(fe.scriptDone()) << c.displayMode;
    }
}

TEST_F(RetrieveFixture, ChangedDirectoryGetsItsBackslashWhateverKeyEndsTheField) {
    writeMaps("", 1);
    // The directory is "Sub" on disk, typed as "sub" and shown as "SUB\", so finding it must not
    // depend on case.
    std::filesystem::create_directory(dir / "Sub");
    dir.write("Sub/OTHER.MAP", imageBytes(9));
    // Esc and F10 accept the typed text just as Enter does; none of them drops it.
    for (KeyEvent end : {key::Enter, key::Esc, key::F10}) {
        // The changed path stays in the settings after retrieveMap returns, so each round has to
        // start again from the empty one.
        p.settings.mapPath = "";
        fe.key(key::F10).keys("sub").key(end);
        fe.check([](const Console& c) {
            EXPECT_EQ(rowText(c, 23), "Current Directory: SUB\\" + std::string(57, ' '));
            EXPECT_EQ(rowText(c, 7).substr(3, 5), "OTHER");
        });
        fe.key(key::Enter);
        fe.check([](const Console& c) { EXPECT_EQ(c.graphics[0], 9); });
        fe.key(key::Enter).key(key::Esc);
        retrieveMap(p);
        EXPECT_TRUE(fe.scriptDone());
        EXPECT_EQ(p.settings.mapPath, "SUB\\");
    }
}

TEST_F(RetrieveFixture, MapThatCannotBeLoadedGivesANoticeAndTheList) {
    writeMaps("", 2);
    std::string foreign = imageBytes(3);
    // The size stays right and only the first byte, 0xFD in a good image, is wrong, so the refusal
    // has to come from the content.
    foreign[0] = 'X';
    dir.write("M03.MAP", foreign);
    // M03 is of another kind; M02 goes away after the scan.
    fe.key(key::End).key(key::Enter);
    fe.check([](const Console& c) {
        EXPECT_EQ(c.mode, 0);
        // No key is queued between the failed Enter and this check: the notice goes by itself and
        // the highlight is still on M03 in row 9.
        EXPECT_EQ(attrAt(c, 9, 4), makeAttr(4, 14));
        EXPECT_EQ(rowText(c, 23).substr(0, 19), "Current Directory: ");
    });
    fe.key(key::Up);
    // The removal waits in the queue until the list is up, so M02 is still listed when Enter
    // chooses it.
    fe.check([&](const Console&) { std::filesystem::remove(dir / "M02.MAP"); });
    fe.key(key::Enter);
    fe.check([](const Console& c) { EXPECT_EQ(attrAt(c, 8, 4), makeAttr(4, 14)); });
    fe.key(key::Home).key(key::Enter);
    fe.check([](const Console& c) { EXPECT_EQ(c.graphics[0], 1); });
    fe.key(key::Enter).key(key::Esc);
    retrieveMap(p);
    EXPECT_TRUE(fe.scriptDone());
    // The notices are compared in order, each as a full 80-column row. The first message has 30
    // characters, so centred puts 25 blanks before it and 25 after.
    EXPECT_EQ(notices(fe), (std::vector<std::string>{centred("'M03.MAP' is not a Tarvel file"),
                                                     centred("'M02.MAP' is no longer in the "
                                                             "directory")}));
}

// A map that is there but cannot be read (here a link, made after the scan, to
// a file whose reading fails) is reported for what it is.
TEST_F(RetrieveFixture, MapThatCannotBeReadIsReportedSo) {
    writeMaps("", 1);
    fe.check([&](const Console&) {
        // The file has to go first, because create_symlink fails when the name is already taken.
        std::filesystem::remove(dir / "M01.MAP");
        // This path exists on Linux. It can be opened, but a read from its start fails, so the
        // error comes from the reading and not from a missing file.
        std::filesystem::create_symlink("/proc/self/mem", dir / "M01.MAP");
    });
    fe.key(key::Enter);
    fe.check([](const Console& c) { EXPECT_EQ(c.mode, 0); });
    fe.key(key::Esc);
    retrieveMap(p);
    EXPECT_TRUE(fe.scriptDone());
    EXPECT_EQ(notices(fe), std::vector<std::string>{centred("'M01.MAP' cannot be read")});
}

}  // namespace
}  // namespace tarvel
