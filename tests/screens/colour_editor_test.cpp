// The colour cells and the map colour editor of the Set Defaults screen through
// the headless console: F and B stepping with their moduli, the redraw after
// each step, the time-paced blink, the keys that do nothing, and the map colour
// editor on its sample picture.
#include "screens/colour_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "frontends/headless/headless.h"
#include "render/screen_image.h"
#include "screens/defaults_screen.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

// Counts keyboard polls, so a wait that spins shows.
class CountingFrontEnd : public HeadlessFrontEnd {
  public:
    int polls = 0;
    std::optional<KeyEvent> readKey() override {
        ++polls;
        return HeadlessFrontEnd::readKey();
    }
};

struct ColourEditor : ::testing::Test {
    TempDir dir;
    CountingFrontEnd fe;
    Console con{fe};
    Program p{con};
    int pollsBefore = 0;

    void SetUp() override {
        p.settings.cutoff1 = 7;
        p.settings.cutoff2 = 14;
        p.settings.cutoff3 = 21;
        p.settings.timeZone = "EST";
        p.sprites = buildBandSprites(con, p.settings);
        textMode(con);
    }

    void run() {
        try {
            setDefaults(p);
        } catch (const ScriptEnded&) {
            ADD_FAILURE() << "the screen was still waiting for keys";
        }
        EXPECT_TRUE(fe.scriptDone());
    }

    // From Location, Up n times: 1 the footer cell ... 5 the data cell.
    void upToCell(int n) {
        for (int i = 0; i < n; ++i) fe.key(key::Up);
    }
    void tabs(int n) {
        for (int i = 0; i < n; ++i) fe.key(key::Tab);
    }
    void press(char c, int times) {
        for (int i = 0; i < times; ++i) fe.keys(std::string(1, c));
    }

    // A sample picture: the image header and a page of `fill` bytes.
    static std::string picture(std::uint8_t fill) {
        std::string bytes{'\xFD', '\x00', '\xB8', '\x00', '\x00', '\x00', '\x40'};
        bytes.append(kPageBytes, static_cast<char>(fill));
        return bytes;
    }
};

TEST_F(ColourEditor, SixteenForegroundOrEightBackgroundStepsComeBackRound) {
    upToCell(3);  // text colours, 14 on 4
    fe.keys("F");
    fe.check([](const Console& c) {
        // The whole screen is drawn again: the help lines are in the new text colours.
        EXPECT_EQ(c.text.at(19, 2).attr, makeAttr(15, 4));
        EXPECT_EQ(c.text.at(23, 27).attr, makeAttr(15, 4));
        EXPECT_EQ(c.row, 19);
        EXPECT_EQ(c.col, 66);
    });
    press('f', 15);
    fe.check([this](const Console& c) {
        EXPECT_EQ(p.settings.textColours.fg, 14);
        EXPECT_EQ(c.text.at(19, 2).attr, makeAttr(14, 4));
    });
    fe.keys("b");
    fe.check([](const Console& c) { EXPECT_EQ(c.text.at(21, 2).attr, makeAttr(14, 5)); });
    press('B', 7);
    fe.key(key::Esc);
    run();
    EXPECT_EQ(p.settings.textColours.fg, 14);
    EXPECT_EQ(p.settings.textColours.bg, 4);
    EXPECT_EQ(fe.beeps(), 0);
}

// Colours from a damaged settings file, drawn and stepped on the screen: the
// whole numbers saturate, so nothing overflows.
TEST_F(ColourEditor, HugeColoursFromAFileStepIntoRange) {
    p.settings.dataColours = {1e10f, -3e9f};
    upToCell(5);  // the data colours
    fe.keys("F").keys("B");
    fe.key(key::Esc);
    run();
    EXPECT_EQ(p.settings.dataColours.fg, 0);
    EXPECT_EQ(p.settings.dataColours.bg, 1);
}

TEST_F(ColourEditor, StepsWrapAtTheirModuli) {
    struct Case {
        ColourPair before;
        char step;
        ColourPair after;
    };
    const Case cases[] = {
        {{15, 7}, 'F', {0, 7}},   // foreground 15 to 0
        {{15, 7}, 'B', {15, 0}},  // background 7 to 0
        {{7, 9}, 'B', {7, 2}},    // a background above 7 comes into range: (9 + 1) mod 8
        {{3, 3}, 'X', {3, 3}},    // not a step
        // Damaged files: whole numbers saturate, and the step cannot overflow.
        {{1e10f, 7}, 'F', {0, 7}},   // 2147483647 mod 16 is 15
        {{2, -3e9f}, 'B', {2, 1}},   // -2147483648 mod 8 is 0
        {{-1e10f, 7}, 'F', {1, 7}},  // -2147483648 mod 16 is 0
    };
    for (const Case& c : cases) {
        ColourPair pair = c.before;
        stepColour(pair, c.step);
        EXPECT_EQ(pair.fg, c.after.fg) << c.before.fg << "/" << c.before.bg << " " << c.step;
        EXPECT_EQ(pair.bg, c.after.bg) << c.before.fg << "/" << c.before.bg << " " << c.step;
    }
}

TEST_F(ColourEditor, FooterBackgroundNineStepsToTwoOnTheScreen) {
    upToCell(1);
    fe.keys("B");
    fe.check([](const Console& c) {
        EXPECT_EQ(c.text.at(24, 1).attr, makeAttr(7, 2));
        EXPECT_EQ(c.text.at(25, 1).attr, makeAttr(7, 2));
    });
    fe.key(key::Esc);
    run();
    EXPECT_EQ(p.settings.footerColours.bg, 2);
}

TEST_F(ColourEditor, CellBlinksInTheDataColoursPacedByTime) {
    upToCell(2);  // header colours cell at row 20, column 75
    fe.check([this](const Console& c) {
        EXPECT_EQ(c.text.at(20, 75).attr, makeAttr(12, 2));
        pollsBefore = fe.polls;
    });
    fe.delay(0.3);
    fe.check([this](const Console& c) {
        // Reversed: the data background on the data foreground mod 8.
        EXPECT_EQ(c.text.at(20, 75).attr, makeAttr(2, 4));
        EXPECT_EQ(c.text.at(20, 75).ch, 'F');
        EXPECT_LT(fe.polls - pollsBefore, 10) << "the wait spins instead of idling";
    });
    fe.delay(0.3);
    fe.check([](const Console& c) { EXPECT_EQ(c.text.at(20, 75).attr, makeAttr(12, 2)); });
    fe.delay(0.3);
    fe.key(key::Esc);
    run();
    EXPECT_EQ(con.text.at(20, 75).attr, makeAttr(12, 2));  // left in normal colours
}

TEST_F(ColourEditor, OtherKeysDoNothingOnACellAndRingNoBell) {
    upToCell(4);  // prompt colours at row 18, column 68
    fe.key(key::PgUp).key(key::PgDn).key(key::Left).key(key::Ins).keys("x7 ");
    fe.check([this](const Console& c) {
        EXPECT_EQ(c.row, 18);
        EXPECT_EQ(c.col, 68);
        EXPECT_EQ(p.settings.promptColours.fg, 7);
        EXPECT_EQ(p.settings.promptColours.bg, 0);
    });
    fe.key(key::Tab);
    fe.check([](const Console& c) {
        EXPECT_EQ(c.row, 19);
        EXPECT_EQ(c.col, 66);
    });
    fe.key(key::ShiftTab).key(key::ShiftTab);
    fe.check([](const Console& c) {
        EXPECT_EQ(c.row, 17);
        EXPECT_EQ(c.col, 71);
    });
    // The whole key is put in capitals: scan code 112 ('p') becomes 80 ('P'), Down.
    fe.key(KeyEvent{0, 'p'});
    fe.check([](const Console& c) {
        EXPECT_EQ(c.row, 18);
        EXPECT_EQ(c.col, 68);
    });
    fe.key(key::Esc);
    run();
    EXPECT_EQ(fe.beeps(), 0);
}

TEST_F(ColourEditor, MapColourEditorStepsPaletteAndBackground) {
    dir.write("DEFAULTS.PIC", picture(0x1B));
    tabs(1);  // on Latitude
    fe.key(key::F6);
    fe.check([](const Console& c) {
        EXPECT_EQ(c.mode, 1);
        EXPECT_EQ(c.mapBackground, 0);
        EXPECT_EQ(c.mapPalette, 0);
        EXPECT_EQ(c.graphics[0], 0x1B);  // the sample picture
        EXPECT_EQ(c.graphics[kPageBytes - 1], 0x1B);
    });
    for (int palette : {1, 0, 1}) {
        fe.keys("f");
        fe.check([palette](const Console& c) { EXPECT_EQ(c.mapPalette, palette); });
    }
    for (int i = 1; i <= 16; ++i) {
        fe.keys(i % 2 ? "B" : "b");
        fe.check([i](const Console& c) { EXPECT_EQ(c.mapBackground, i % 16); });
    }
    fe.keys("q").key(key::F10);  // ignored here
    fe.key(key::Esc);
    fe.check([](const Console& c) {
        EXPECT_EQ(c.mode, 0);
        EXPECT_EQ(rowText(c, 2).substr(33, 12), "SET DEFAULTS");
        EXPECT_EQ(c.row, 7);  // back on Latitude
        EXPECT_EQ(c.col, 13);
    });
    fe.key(key::Esc);
    run();
    EXPECT_EQ(p.settings.mapPalette, 1);
    EXPECT_EQ(p.settings.mapBackground, 0);
    EXPECT_FALSE(dir.exists(kSettingsFileName));
}

TEST_F(ColourEditor, MapColourEditorPrintsItsHintsOnThePicture) {
    dir.write("DEFAULTS.PIC", picture(0));
    fe.key(key::F6);
    fe.check([](const Console& c) {
        Console expected{*c.front};
        graphicsMode(expected, 1);
        locate(expected, 22, 3);
        printText(expected, "F   - change foreground", false);
        locate(expected, 23, 3);
        printText(expected, "B   - change background", false);
        locate(expected, 24, 3);
        printText(expected, "ESC - return to Set Defaults menu", false);
        EXPECT_TRUE(c.graphics == expected.graphics);
    });
    fe.key(key::Esc).key(key::Esc);
    run();
}

TEST_F(ColourEditor, TwoColourModeShowsTheWorldPicture) {
    p.settings.displayMode = 2;
    p.sprites = buildBandSprites(con, p.settings);
    textMode(con);
    dir.write("WORLD2.PIC", picture(0x55));
    fe.key(key::F6);
    fe.check([](const Console& c) {
        EXPECT_EQ(c.mode, 2);
        EXPECT_EQ(c.graphics[100], 0x55);
    });
    fe.keys("FB").key(key::Esc).key(key::Esc);
    run();
    EXPECT_EQ(p.settings.mapPalette, 1);
    EXPECT_EQ(p.settings.mapBackground, 1);
}

TEST_F(ColourEditor, SamplePictureThatCannotBeLoadedIsFatal) {
    struct Case {
        const char* content;  // nullptr: no file
        int number;
    };
    const Case cases[] = {{nullptr, 53}, {"not a picture", 54}};
    for (const Case& c : cases) {
        if (c.content != nullptr) dir.write("DEFAULTS.PIC", c.content);
        fe.key(key::F6);
        try {
            setDefaults(p);
            ADD_FAILURE() << "no error for error " << c.number;
        } catch (const TarvelError& e) {
            EXPECT_EQ(e.number, c.number);
            EXPECT_EQ(e.site, site::ColourPicture);
        }
    }
}

}  // namespace
}  // namespace tarvel
