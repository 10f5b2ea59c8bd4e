// The main menu, the main loop and the fatal report through the headless console.
#include <gtest/gtest.h>

#include <string>

#include "app/main_loop.h"
#include "frontends/headless/headless.h"
#include "screens/screen_frame.h"
#include "settings/settings_file.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

// These tests drive the menu, the main loop and the fatal report with keys and checks queued on
// the headless front end before the tested call is made. The queue is played while that call runs,
// so a check sees the screen as it stands between two keys, and a choosing key has to come last
// for mainMenu to return. Choices come back as numbers 1 to 7, while the end of the program
// arrives as a ProgramEnded exception. The fixture holds the console and program state shared by
// the steps of one test.
const int kRows[7] = {7, 9, 12, 14, 17, 19, 21};
// Indexed like kRows, so item n is at index n - 1. The blanks at both ends are part of each label,
// because the highlight is expected to cover them.
const char* kLabels[7] = {" F1:  Make a Tarvel ",     " F2:  Retrieve a Tarvel ",
                          " F3:  Make a Tarvelon ",   " F4:  Watch a Tarvelon ",
                          " F5:  Set Defaults ",      " F6:  DOS Shell ",
                          " F7:  Exit "};

// The member order matters: con is built on fe and p on con, and members are constructed in the
// order they are declared.
struct MenuFixture : ::testing::Test {
    HeadlessFrontEnd fe;
    Console con{fe};
    Program p{con};
    // F9 stands for an @, which the menu ignores, followed by a carriage return, which chooses the
    // highlighted item.
    void SetUp() override { con.softKeyF9 = "@\r"; }

    // The item shown highlighted (text colours swapped), 0 if none.
    static int highlighted(const Console& c) {
        // A second highlighted row turns the result into -1, which matches no item, so a highlight
        // left behind on the old row fails the tests too.
        int found = 0;
        for (int i = 0; i < 7; ++i)
            if (attrAt(c, kRows[i], 24) == makeAttr(4, 14)) found = found ? -1 : i + 1;
        return found;
    }
};

TEST_F(MenuFixture, DrawsFrameLabelsAndHighlight) {
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 1), "\xC9" + std::string(78, '\xCD') + "\xBB");
        EXPECT_EQ(rowText(c, 2),
                  "\xBA Velmorantworks                   MAIN MENU                         "
                  "Tarvel II \xBA");
        EXPECT_EQ(rowText(c, 3), "\xC8" + std::string(78, '\xCD') + "\xBC");
        // Column 80 of this row stays blank, and the attribute check below expects other colours
        // there as well.
        EXPECT_EQ(rowText(c, 24), std::string(79, '\xC4') + " ");
        EXPECT_EQ(rowText(c, 25).substr(0, 17), "F7 - exit program");
        for (int col = 1; col <= 80; ++col) {
            EXPECT_EQ(attrAt(c, 1, col), makeAttr(15, 7));
            EXPECT_EQ(attrAt(c, 24, col), col == 80 ? makeAttr(15, 0) : makeAttr(7, 9));
        }
        for (int i = 0; i < 7; ++i) {
            std::string label = kLabels[i];
            // substr counts from 0 and attrAt from 1, so index 23 and column 24 are the same cell.
            EXPECT_EQ(rowText(c, kRows[i]).substr(23, label.size()), label);
            // The highlight covers the whole label, its blanks included.
            int attr = i == 0 ? makeAttr(4, 14) : makeAttr(14, 4);
            EXPECT_EQ(attrAt(c, kRows[i], 24), attr);
            // The last cell of the label, then the first one after it. The label of item 7 has 11
            // characters, so column 34 is still coloured and column 35 is plain.
            EXPECT_EQ(attrAt(c, kRows[i], 23 + static_cast<int>(label.size())), attr);
            EXPECT_EQ(attrAt(c, kRows[i], 24 + static_cast<int>(label.size())), makeAttr(15, 0));
        }
        EXPECT_EQ(highlighted(c), 1);
    });
    fe.key(key::Enter);
    EXPECT_EQ(mainMenu(p), 1);
}

TEST_F(MenuFixture, ArrowsAndSpaceWrap) {
    auto expectItem = [&](int item) {
        // item is copied into the check because the check runs later, inside mainMenu, when
        // expectItem has long returned.
        fe.check([item](const Console& c) { EXPECT_EQ(highlighted(c), item); });
    };
    fe.key(key::Up);
    expectItem(7);
    fe.key(key::Down);
    expectItem(1);
    // From item 1 Up wraps to 7, and the space then wraps back to 1, so a space moves down just as
    // Down does.
    fe.key(key::Up).keys(" ");
    expectItem(1);
    fe.key(key::Down).key(key::Down);
    expectItem(3);
    fe.key(key::Enter);
    EXPECT_EQ(mainMenu(p), 3);
    EXPECT_EQ(p.currentMenuItem, 3);
}

TEST_F(MenuFixture, IgnoredKeysThenF9ChoosesHighlighted) {
    // Starting in the middle of the list lets a wrong move in either direction show, as well as a
    // jump to the first or last item.
    p.currentMenuItem = 4;
    for (KeyEvent k : {key::F8, key::Home, key::End, key::PgUp, key::PgDn, key::Left, key::Right,
                       key::Ins, key::ShiftTab})
        fe.key(k);
    // The digits 0, 8 and 9 lie just outside the choices 1 to 7.
    fe.keys("@aZ089\t");
    fe.check([](const Console& c) { EXPECT_EQ(highlighted(c), 4); });
    fe.key(key::F9);
    EXPECT_EQ(mainMenu(p), 4);
}

TEST_F(MenuFixture, DigitsAndFunctionKeysChoose) {
    for (int i = 1; i <= 7; ++i) {
        fe.keys(std::to_string(i));
        EXPECT_EQ(mainMenu(p), i);
        EXPECT_EQ(p.currentMenuItem, i);
        // The second number is the extended key code: 58 + 1 = 59 for F1, up to 65 for F7.
        fe.key(KeyEvent{0, static_cast<std::uint8_t>(58 + i)});
        EXPECT_EQ(mainMenu(p), i);
    }
    // A function key beyond F7 leaves no choice behind for Enter to be ignored by.
    p.currentMenuItem = 2;
    fe.key(key::F8).key(key::Enter);
    EXPECT_EQ(mainMenu(p), 2);
}

TEST_F(MenuFixture, OpenBraceShowsMflux) {
    // The nearest float to 9.001 is about 9.0010004, and widening it to double keeps that
    // difference, so the extra digits are expected on the screen.
    p.settings.mflux = static_cast<double>(9.001f);
    fe.keys("{");
    fe.check([](const Console& c) {
        // The number overwrites columns 1 to 11 only; the frame goes on at column 12.
        EXPECT_EQ(rowText(c, 1).substr(0, 12), "  9.0010004\xCD");
        EXPECT_EQ(rowText(c, 2).substr(0, 3), "\xBA V");
    });
    fe.keys("2");
    EXPECT_EQ(mainMenu(p), 2);
}

TEST_F(MenuFixture, CloseBraceEditsAndSavesMflux) {
    TempDir dir;
    // Values the edit does not touch, one of them with a comma in it, to show that saving mflux
    // writes the other settings back unchanged.
    p.settings.location = "Kept, as is";
    p.settings.cutoff1 = 7;
    fe.keys("}").check([](const Console& c) {
        EXPECT_EQ(rowText(c, 22).substr(0, 8), "mflux#? ");
    });
    // 12X is no number, so the prompt asks again instead of storing a part of it.
    fe.keys("12X").key(key::Enter);
    fe.check([](const Console& c) { EXPECT_EQ(rowText(c, 23).substr(0, 15), "Redo from start"); });
    // 12.125 has an exact binary form, so it can be compared after the trip through the file. The
    // 5 then leaves the menu.
    fe.keys("12.125").key(key::Enter).keys("5");
    EXPECT_EQ(mainMenu(p), 5);
    EXPECT_DOUBLE_EQ(p.settings.mflux, 12.125);
    // Loading into a fresh object proves that the values reached the file and not just the memory
    // of p.
    Settings loaded;
    loadSettings(loaded);
    EXPECT_DOUBLE_EQ(loaded.mflux, 12.125);
    EXPECT_EQ(loaded.location, "Kept, as is");
    EXPECT_EQ(loaded.cutoff1, 7.0f);
}

// Plays a screen that changes the map path, which the main loop has to put back afterwards.
void fakeRetrieve(Program& p) { p.settings.mapPath = "ELSEWHERE\\"; }
int makeMapRuns = 0;
void fakeMakeMap(Program&) { ++makeMapRuns; }

TEST_F(MenuFixture, MainLoopDispatchesAndRestoresMapPath) {
    ScreenTable screens;
    screens.retrieveMap = fakeRetrieve;
    screens.watchMovie = fakeRetrieve;
    screens.makeMap = fakeMakeMap;
    p.settings.mapPath = "MAPS\\";
    // The counter is global and outlives a test, so it is reset here in case the test is run
    // repeatedly.
    makeMapRuns = 0;
    fe.key(key::F2);
    runMenuChoice(p, screens);
    EXPECT_EQ(p.settings.mapPath, "MAPS\\");
    fe.key(key::F4);
    runMenuChoice(p, screens);
    EXPECT_EQ(p.settings.mapPath, "MAPS\\");
    fe.keys("1");
    runMenuChoice(p, screens);
    EXPECT_EQ(makeMapRuns, 1);
    // The command interpreter, then the menu comes back on the same item.
    fe.key(key::F6);
    runMenuChoice(p, screens);
    EXPECT_EQ(fe.commandInterpreterRuns, 1);
    // This check is played by the next runMenuChoice, which draws the menu again with item 6 still
    // current.
    fe.check([](const Console& c) { EXPECT_EQ(highlighted(c), 6); }).key(key::F7);
    try {
        runMenuChoice(p, screens);
        // Reached only if runMenuChoice returns normally. The exception is caught by hand so that
        // its status can be read.
        FAIL() << "F7 must end the program";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(con.mode, 0);
    EXPECT_EQ(attrAt(con, 1, 1), makeAttr(7, 0));
    EXPECT_EQ(rowText(con, 1), std::string(80, ' '));
}

TEST_F(MenuFixture, FatalReportWithoutSettingsFile) {
    TempDir dir;  // no TARVELII.DAT here
    // Starting on row 5 shows that the report is written from the cursor onwards and not from the
    // top of the screen.
    locate(con, 5, 1);
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 5).substr(0, 46), "FATAL ERROR.  CALL VELMORANTWORKS 53       10 ");
        EXPECT_EQ(rowText(c, 6), std::string(80, ' '));
        EXPECT_EQ(rowText(c, 7).substr(0, 26), "File not found in line 10 ");
        EXPECT_EQ(rowText(c, 9).substr(0, 32), "Hit any key to return to system ");
    });
    fe.keys("x");
    try {
        runProgram(p, ScreenTable{});
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.status, 1);
        // Kept for standard error once the full screen is left.
        EXPECT_EQ(end.report,
                  "FATAL ERROR.  CALL VELMORANTWORKS 53 10\nFile not found in line 10\n");
    }
    // Proves that the report was checked and the key was read before the program ended.
    EXPECT_TRUE(fe.scriptDone());
}

TEST_F(MenuFixture, FatalReportForShortSettingsFile) {
    TempDir dir;
    ASSERT_TRUE(saveSettings(Settings{}));
    // Ten lines, as written unscrambled then scrambled by the settings code.
    std::string full = dir.read(kSettingsFileName);
    Settings s;
    std::string text = settingsFileText(s);
    std::size_t cut = 0;
    // Each pass moves cut just past the next line end: a first line of 5 characters has its CR at
    // index 5, so cut becomes 7. After ten passes cut is the length of the first ten lines.
    for (int i = 0; i < 10; ++i) cut = text.find("\r\n", cut) + 2;
    std::string key = full;  // scrambled bytes XOR plain bytes give the key stream
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(full[i] ^ text[i]);
    std::string shortFile = text.substr(0, cut);
    // The key stream repeats after 12 bytes, so byte 12 uses key[0] again and the shortened text
    // is scrambled as a real file would be.
    for (std::size_t i = 0; i < shortFile.size(); ++i)
        shortFile[i] = static_cast<char>(shortFile[i] ^ key[i % 12]);
    dir.write(kSettingsFileName, shortFile);
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 1).substr(0, 37), "FATAL ERROR.  CALL VELMORANTWORKS 62 ");
    });
    fe.keys("x");
    EXPECT_THROW(runProgram(p, ScreenTable{}), ProgramEnded);
    // The failed load must not rewrite the settings file.
    EXPECT_EQ(dir.read(kSettingsFileName), shortFile);
}

TEST(ScreenFrame, TitleLines) {
    // The second argument is the 1-based column where the title starts; the text on the right
    // keeps its place whatever the length of the title.
    EXPECT_EQ(titleLine("MAKE A TARVEL", 34),
              "\xBA Velmorantworks                 MAKE A TARVEL                       Tarvel II \xBA");
    EXPECT_EQ(titleLine("RETRIEVE A TARVELON", 32),
              "\xBA Velmorantworks               RETRIEVE A TARVELON                   Tarvel II \xBA");
}

}  // namespace
}  // namespace tarvel
