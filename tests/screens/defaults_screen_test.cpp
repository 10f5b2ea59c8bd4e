// The Set Defaults screen through the headless console: its layout and values,
// the field sequence with its wraps and skips, the checks, and leaving with
// F10 (the settings file written) or Esc (nothing written).
#include "screens/defaults_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontends/headless/headless.h"
#include "settings/settings_file.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

// Scripted keys drive the Set Defaults screen on a headless console, and the tests look at the
// cursor, the screen rows, the messages and the resulting settings. A test alters p.settings if it
// needs other start values, queues keys and checks on fe, and then calls run. Queued checks run at
// their place among the keys, while the screen is live, whereas expectations after run see only
// the final state. SetUp gives the settings known values before the sprites are built from them,
// then puts the console in text mode.
struct DefaultsScreen : ::testing::Test {
    TempDir dir;
    HeadlessFrontEnd fe;
    Console con{fe};
    Program p{con};

    void SetUp() override {
        Settings& s = p.settings;
        s.messageSeconds = 1;
        s.location = "TESTVILLE";
        s.latitude = 40;
        s.longitude = -75.5f;
        s.timeZone = "EST";
        s.utcOffset = -5;
        s.cutoff1 = 7;
        s.cutoff2 = 14.5f;
        s.cutoff3 = 21;
        s.solarFlux = 150;
        s.chartKind = "MUF";
        s.beepWhenDone = "Y";
        s.frameSeconds = 2;
        s.mapPath = "C:\\MAPS\\";
        p.sprites = buildBandSprites(con, s);
        textMode(con);
    }

    // Runs the screen; false (and a failure) when it was still waiting for keys.
    bool run() {
        try {
            setDefaults(p);
        } catch (const ScriptEnded&) {
            ADD_FAILURE() << "the screen was still waiting for keys";
            return false;
        }
        // Catches the opposite fault to ScriptEnded: a screen that left too early, with keys or
        // checks still queued.
        EXPECT_TRUE(fe.scriptDone());
        return true;
    }

    // Row 22 at each message tone, blanks trimmed.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const ToneRecord& t : fe.tones) {
            // 800 hertz for 10 ticks marks a message; other tones, such as beeps, are passed over.
            if (t.hertz != 800 || t.ticks != 10) continue;
            // The recorded screen has 81 characters a row, 80 cells and a separator, so row 22
            // starts at 21 * 81 = 1701.
            std::string row = t.screen.substr(std::size_t{21} * 81, 80);
            std::size_t first = row.find_first_not_of(' ');
            std::size_t last = row.find_last_not_of(' ');
            // A blank row still adds an empty string, so the number of entries stays the number of
            // message tones.
            out.push_back(first == std::string::npos ? "" : row.substr(first, last - first + 1));
        }
        return out;
    }

    // Only queues the keys; nothing moves until run. The count is in fields visited, so a skipped
    // UTC Offset must not be counted.
    void tabs(int n) {
        for (int i = 0; i < n; ++i) fe.key(key::Tab);
    }
    // A check that the cursor stands at (row, column), i.e. on that field.
    void expectCursor(int row, int column, const char* where) {
        // Captured by value because the check runs later, inside run, when these parameters are
        // gone.
        fe.check([row, column, where](const Console& c) {
            EXPECT_EQ(c.row, row) << where;
            EXPECT_EQ(c.col, column) << where;
        });
    }
};

constexpr const char* kCutoffMessage =
    "The 1st, 2nd, and 3rd Cutoff Frequencies must increase in frequency";

std::string trimmedRow(const Console& con, int row) {
    std::string r = rowText(con, row);
    // On a row of blanks the search gives npos, and npos + 1 wraps to 0, so the result is an empty
    // string.
    return r.substr(0, r.find_last_not_of(' ') + 1);
}

TEST_F(DefaultsScreen, DrawsTheLayoutWithTheValuesOverTheirLabels) {
    drawDefaultsScreen(p);
    showDefaultsValues(p);
    // One entry for each row from 4 to 23, so row 6, the Location row, is entry 2. Trailing blanks
    // are left out, but the underscores that fill a field count.
    const std::vector<std::string> expected = {
        "",
        "",
        " Location:  TESTVILLE______            Frequency to Chart (HPF/MUF/FOT):  MUF",
        " Latitude:  40___",
        " Longitude: -75.5_                     Duration of Error Messages:  1 seconds",
        "",
        " Time Zone:  EST                       Beep when done with Map or Movie?  Y",
        " UTC Offset: -5_",
        "                                       Seconds between Tarvelon Frames:   2",
        " 1st Cutoff Frequency:  7.0 MHz",
        " 2nd Cutoff Frequency: 14.5 MHz        Path to find Maps & Movies:",
        " 3rd Cutoff Frequency: 21.0 MHz             C:\\MAPS\\___________________",
        "",
        " Solar Flux: 150                       Change user data colors (F/B): F",
        "                                       Change prompt colors (F/B): F",
        " Use UpArrow, DownArrow, Tab,          Change text colors (F/B): F",
        " BackTab, and RETURN to move           Change screen header colors (F/B): F",
        " among the various defaults.           Change screen footer colors (F/B): F",
        " Use F to change foreground",
        " and B to change background.",
    };
    for (int row = 4; row <= 23; ++row)
        EXPECT_EQ(trimmedRow(con, row), expected[static_cast<std::size_t>(row - 4)])
            << "row " << row;
    EXPECT_EQ(
        rowText(con, 2),
        "\xBA Velmorantworks                 SET DEFAULTS                        Tarvel II \xBA");
    EXPECT_EQ(rowText(con, 24), std::string(79, '\xC4') + " ");
    EXPECT_EQ(rowText(con, 25),
              "Esc - return to main menu       F6 - change map colors       F10 - save changes ");

    // Colours: header 15 on 7, footer 7 on 9, labels 7 on 0, values 12 on 2, help 14 on 4.
    EXPECT_EQ(attrAt(con, 2, 40), makeAttr(15, 7));
    EXPECT_EQ(attrAt(con, 25, 1), makeAttr(7, 9));
    EXPECT_EQ(attrAt(con, 6, 2), makeAttr(7, 0));
    // attrAt counts columns from 1, while substr on a row counts from 0: column 13 here is index
    // 12 there.
    EXPECT_EQ(attrAt(con, 6, 13), makeAttr(12, 2));
    EXPECT_EQ(attrAt(con, 6, 22), makeAttr(7, 0));    // the rest of the run stays a label
    EXPECT_EQ(attrAt(con, 13, 24), makeAttr(12, 2));  // the blank before 7.0 is part of the value
    EXPECT_EQ(attrAt(con, 23, 2), makeAttr(14, 4));
    EXPECT_EQ(attrAt(con, 21, 75), makeAttr(12, 2));
}

TEST_F(DefaultsScreen, ShowsNumbersInTheirFieldForms) {
    Settings& s = p.settings;
    // A fraction below one loses its zero in Latitude (-.5), while a cutoff of 0 keeps it (0.0).
    s.latitude = -0.5f;
    s.utcOffset = 3;
    s.cutoff1 = 0;
    s.cutoff2 = 9.5f;
    // 28.25 needs five characters and so takes the blank before MHz, giving 28.25MHz.
    s.cutoff3 = 28.25f;
    s.messageSeconds = 12;  // the last character only
    drawDefaultsScreen(p);
    showDefaultsValues(p);
    EXPECT_EQ(trimmedRow(con, 7), " Latitude:  -.5__");
    EXPECT_EQ(trimmedRow(con, 11), " UTC Offset:  3_");
    EXPECT_EQ(trimmedRow(con, 13), " 1st Cutoff Frequency:  0.0 MHz");
    EXPECT_EQ(trimmedRow(con, 14).substr(0, 31), " 2nd Cutoff Frequency:  9.5 MHz");
    EXPECT_EQ(trimmedRow(con, 15).substr(0, 31), " 3rd Cutoff Frequency: 28.25MHz");
    EXPECT_EQ(rowText(con, 8).substr(68, 1), "2");
}

TEST_F(DefaultsScreen, StartCutoffsBlockEscAndF10UntilTheyIncrease) {
    // Three zeros do not increase, so both ways out are held, each with its own message.
    p.settings.cutoff1 = p.settings.cutoff2 = p.settings.cutoff3 = 0;
    fe.key(key::Esc).key(key::F10);
    expectCursor(6, 13, "still on Location");
    tabs(4);  // Location, Latitude, Longitude, Time Zone; EST skips the offset
    // No Tab follows 21: F10 itself must take the text still being typed before it checks the
    // cutoffs.
    fe.keys("7\t14\t21").key(key::F10);
    ASSERT_TRUE(run());
    EXPECT_EQ(messages(), (std::vector<std::string>{kCutoffMessage, kCutoffMessage}));
    EXPECT_TRUE(dir.exists(kSettingsFileName));
    EXPECT_EQ(p.settings.cutoff1, 7);
    EXPECT_EQ(p.settings.cutoff2, 14);
    EXPECT_EQ(p.settings.cutoff3, 21);
}

TEST_F(DefaultsScreen, EqualCutoffsAreRefusedAndTheSameFieldIsEditedNext) {
    // The cutoffs are now 7, 7 and 14; only the first pair breaks the strict increase.
    p.settings.cutoff2 = 7;
    p.settings.cutoff3 = 14;
    tabs(5);  // on to the 2nd cutoff
    fe.key(key::F10);
    expectCursor(14, 24, "still on the 2nd cutoff");
    fe.key(key::Esc);
    expectCursor(14, 24, "Esc is held as well");
    // The first typed character replaces the old 7 rather than adding to it, and 7, 8, 14 passes,
    // so F10 leaves.
    fe.keys("8").key(key::F10);
    ASSERT_TRUE(run());
    EXPECT_EQ(messages(), (std::vector<std::string>{kCutoffMessage, kCutoffMessage}));
    EXPECT_EQ(p.settings.cutoff2, 8);
    EXPECT_TRUE(dir.exists(kSettingsFileName));
}

TEST_F(DefaultsScreen, KnownTimeZoneSetsTheOffsetAndIsSkippedBothWays) {
    p.settings.timeZone = "";
    p.settings.utcOffset = 0;
    tabs(3);
    // Typed in lower case, yet the setting ends up as EST.
    fe.keys("est\r");
    expectCursor(13, 24, "down onto the 1st cutoff");
    fe.check([](const Console& c) { EXPECT_EQ(rowText(c, 11).substr(13, 3), "-5_"); });
    // Up from the 1st cutoff must pass over UTC Offset too, since EST is a known zone.
    fe.key(key::Up);
    expectCursor(10, 14, "up onto Time Zone");
    fe.key(key::Esc);
    ASSERT_TRUE(run());
    EXPECT_EQ(p.settings.timeZone, "EST");
    EXPECT_EQ(p.settings.utcOffset, -5);
    EXPECT_TRUE(messages().empty());
}

TEST_F(DefaultsScreen, UnknownTimeZoneOpensTheOffsetAtZeroWithItsRange) {
    tabs(3);
    // AST is not a known zone, so the old offset of -5 is dropped for 0 and the field is opened
    // for typing.
    fe.keys("AST\r");
    expectCursor(11, 14, "on UTC Offset");
    fe.check([](const Console& c) { EXPECT_EQ(rowText(c, 11).substr(13, 3), "0__"); });
    // 14 is refused with a message and the cursor stays, so -13 goes into the same field and is
    // accepted as the lower end.
    fe.keys("14\r-13\r");
    expectCursor(13, 24, "on the 1st cutoff");
    // With an unknown zone Up does stop on UTC Offset. Esc takes the 13, the upper end of the
    // range.
    fe.key(key::Up).keys("13").key(key::Esc);
    ASSERT_TRUE(run());
    EXPECT_EQ(messages(), (std::vector<std::string>{"You must enter a number between -13 and 13"}));
    EXPECT_EQ(p.settings.timeZone, "AST");
    EXPECT_EQ(p.settings.utcOffset, 13);
    // The accepted number is shown with a blank where a minus sign would stand.
    EXPECT_EQ(rowText(con, 11).substr(13, 3), " 13");
}

TEST_F(DefaultsScreen, WrongFrequencyKindGoesBackToSolarFlux) {
    // Eight fields on from Location, with UTC Offset skipped, is the frequency kind.
    tabs(8);
    fe.keys("X\r");
    expectCursor(17, 14, "on Solar Flux");
    // The wrong text is already in the settings at this point; it is replaced only when the field
    // is filled in again.
    fe.check([this](const Console&) { EXPECT_EQ(p.settings.chartKind, "X"); });
    // Tab returns from Solar Flux to the frequency kind, where fot is accepted and stored in
    // capitals.
    fe.keys("\tfot\r");
    expectCursor(8, 69, "on the message duration");
    fe.key(key::Esc);
    ASSERT_TRUE(run());
    EXPECT_EQ(
        messages(),
        (std::vector<std::string>{"Enter the upper frequency limit to plot: HPF, MUF, or FOT"}));
    EXPECT_EQ(p.settings.chartKind, "FOT");
}

TEST_F(DefaultsScreen, WrongBeepAnswerComesBackAsY) {
    // Starting from N shows that a wrong answer gives Y, not the value that stood there before.
    p.settings.beepWhenDone = "N";
    tabs(10);
    fe.keys("Q\r");
    expectCursor(10, 75, "the beep field again");
    fe.check([](const Console& c) { EXPECT_EQ(rowText(c, 10).substr(74, 1), "Y"); });
    fe.key(key::Esc);
    ASSERT_TRUE(run());
    EXPECT_EQ(messages(), (std::vector<std::string>{"Enter either Y or N"}));
    EXPECT_EQ(p.settings.beepWhenDone, "Y");
}

TEST_F(DefaultsScreen, CursorWrapsAndPagesBetweenFields) {
    fe.key(key::Up);
    expectCursor(21, 75, "Up on Location: the footer colour cell");
    fe.key(key::Down);
    expectCursor(6, 13, "Down on the footer cell: Location");
    // From Location, Shift-Tab wraps to the last field and Tab wraps back, so the cursor ends
    // where it began.
    fe.key(key::ShiftTab).key(key::Tab);
    expectCursor(6, 13, "Shift-Tab and Tab");
    fe.key(key::PgDn).key(key::PgDn);
    expectCursor(8, 13, "PgDn twice: Longitude");
    fe.key(key::PgUp);
    expectCursor(7, 13, "PgUp: Latitude");
    fe.key(key::Esc);
    ASSERT_TRUE(run());
    EXPECT_EQ(fe.beeps(), 0);
}

TEST_F(DefaultsScreen, MapPathGetsItsFinalBackslash) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // A backslash is added only where the path does not end in one, so an empty path becomes a
    // single backslash.
    const Case cases[] = {{"C:\\MAPS", "C:\\MAPS\\"}, {"D:\\", "D:\\"}, {"", "\\"}};
    for (const Case& c : cases) {
        fe.tones.clear();
        p.settings.mapPath = "C:\\OLD";
        tabs(12);
        // Del empties the whole field. The empty case depends on it, as no typed character is
        // there to replace the old path.
        fe.key(key::Del).keys(c.typed).key(key::Esc);
        ASSERT_TRUE(run());
        EXPECT_EQ(p.settings.mapPath, c.stored) << "typed " << c.typed;
    }
}

TEST_F(DefaultsScreen, LatitudeAndLongitudeRanges) {
    fe.keys("\t90\r");
    expectCursor(7, 13, "90 keeps the cursor in Latitude");
    // -89 and -180 are the lower ends of their ranges; both are accepted, and each Enter moves one
    // field on.
    fe.keys("-89\r-180\r");
    expectCursor(10, 14, "-180 accepted");
    // Up goes back from Time Zone to Longitude to try the other end, 180.
    fe.key(key::Up).keys("180").key(key::Esc);
    ASSERT_TRUE(run());
    EXPECT_EQ(messages(), (std::vector<std::string>{"You must enter a number between -89 and 89"}));
    EXPECT_EQ(p.settings.latitude, -89);
    EXPECT_EQ(p.settings.longitude, 180);
}

TEST_F(DefaultsScreen, F10SavesEveryValueForTheNextStart) {
    fe.keys("HOME BASE, MD\t38.9\t77.1\tCDT\t");  // CDT skips the offset
    fe.keys("5.5\t10\t25.5\t99\tHPF\t4\tN\t9\tC:\\TARVEL");
    // One F raises the data foreground from 12 to 13, and one B raises the prompt background from
    // 0 to 1.
    fe.key(key::Tab).keys("F").key(key::Tab).keys("B").key(key::F10);
    ASSERT_TRUE(run());
    const Settings& s = p.settings;
    EXPECT_EQ(s.location, "HOME BASE, MD");
    // The f matters: 38.9 has no exact binary form, so the stored float would not equal the double
    // 38.9.
    EXPECT_EQ(s.latitude, 38.9f);
    EXPECT_EQ(s.longitude, 77.1f);
    EXPECT_EQ(s.timeZone, "CDT");
    EXPECT_EQ(s.utcOffset, -5);
    EXPECT_EQ(s.cutoff1, 5.5f);
    EXPECT_EQ(s.cutoff2, 10);
    EXPECT_EQ(s.cutoff3, 25.5f);
    EXPECT_EQ(s.solarFlux, 99);
    EXPECT_EQ(s.chartKind, "HPF");
    EXPECT_EQ(s.messageSeconds, 4);
    EXPECT_EQ(s.beepWhenDone, "N");
    EXPECT_EQ(s.frameSeconds, 9);
    EXPECT_EQ(s.mapPath, "C:\\TARVEL\\");
    EXPECT_EQ(s.dataColours.fg, 13);
    EXPECT_EQ(s.promptColours.bg, 1);

    Settings loaded;
    loadSettings(loaded);
    // Comparing the texts covers all that the file holds at once; the fields below show directly
    // that values came back from disk.
    EXPECT_EQ(settingsFileText(loaded), settingsFileText(s));
    EXPECT_EQ(loaded.location, s.location);
    EXPECT_EQ(loaded.cutoff3, s.cutoff3);
    EXPECT_EQ(loaded.promptColours.bg, 1);
}

TEST_F(DefaultsScreen, EscKeepsChangesInMemoryAndWritesNothing) {
    // Esc takes the text still being typed into the settings, just as F10 does, but leaves the
    // disk alone.
    fe.keys("ELSEWHERE").key(key::Esc);
    ASSERT_TRUE(run());
    EXPECT_EQ(p.settings.location, "ELSEWHERE");
    EXPECT_FALSE(dir.exists(kSettingsFileName));
}

TEST_F(DefaultsScreen, SettingsFileThatCannotBeWrittenKeepsTheScreen) {
    // A directory standing under the file's name makes the write fail without any change of
    // permissions.
    std::filesystem::create_directory(dir / kSettingsFileName);
    fe.keys("NEWTOWN").key(key::F10);
    expectCursor(6, 13, "still on Location");
    // After the failed save, Esc still leaves, and the typed location stays in memory.
    fe.key(key::Esc);
    ASSERT_TRUE(run());
    EXPECT_EQ(messages(), (std::vector<std::string>{"The settings file could not be written"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir / kSettingsFileName));
    EXPECT_EQ(p.settings.location, "NEWTOWN");
}

TEST_F(DefaultsScreen, LeavingRebuildsSpritesOnlyForAnotherDisplayMode) {
    fe.key(key::Esc);
    ASSERT_TRUE(run());
    // The display mode is the one the sprites were built for, so they are kept.
    EXPECT_EQ(p.sprites.mode, 1);
    EXPECT_EQ(con.mode, 0);
    EXPECT_EQ(trimmedRow(con, 6).substr(0, 21), " Location:  TESTVILLE");  // screen left as it was

    p.settings.displayMode = 2;  // e.g. a settings file changed behind the run
    fe.key(key::Esc);
    ASSERT_TRUE(run());
    EXPECT_EQ(p.sprites.mode, 2);
    EXPECT_EQ(p.sprites.band[2].widthBits, 16);
    // Even after a rebuild for another mode, the screen must leave the console in text mode.
    EXPECT_EQ(con.mode, 0);
}

}  // namespace
}  // namespace tarvel

namespace tarvel {
namespace {

// The screen is drawn only on opening, after colour steps and after F6: a
// number field leaves its number text over its mask, and the rows a message
// blanked stay blank.
TEST_F(DefaultsScreen, FieldsAndMessagesDoNotRedrawTheScreen) {
    fe.key(key::Tab).keys("90").key(key::Enter);  // latitude 90 is refused
    fe.check([](const Console& c) {
        // The message for 90 went to row 22 and blanked the rows on either side, 21 and 23.
        for (int row : {21, 23}) EXPECT_EQ(rowText(c, row), std::string(80, ' ')) << row;
    });
    fe.keys("89").key(key::Enter);
    fe.check([](const Console& c) {
        // The number sits at the left of its field with the mask showing after it; a redraw would
        // change this form.
        EXPECT_EQ(rowText(c, 7).substr(12, 5), "89.0_");
        EXPECT_EQ(rowText(c, 21), std::string(80, ' '));
    });
    tabs(2);  // Time Zone, then past UTC Offset to the 1st cutoff
    fe.keys("7").key(key::Enter);
    // Typing leaves 7.0_ here, while drawing the screen gives a blank and then 7.0, so this text
    // tells whether a redraw took place.
    fe.check([](const Console& c) { EXPECT_EQ(rowText(c, 13).substr(23, 4), "7.0_"); });
    tabs(9);  // on to the user data colour cell, where a step draws the screen again
    fe.keys("F");
    fe.check([](const Console& c) {
        // The colour step has redrawn the screen: the cutoff is back in its drawn form and row 21
        // has its text again.
        EXPECT_EQ(rowText(c, 13).substr(23, 4), " 7.0");
        EXPECT_EQ(rowText(c, 21).substr(1, 28), "among the various defaults. ");
        EXPECT_EQ(rowText(c, 21).substr(39, 34), "Change screen footer colors (F/B):");
    });
    fe.key(key::Esc);
    ASSERT_TRUE(run());
    EXPECT_EQ(p.settings.latitude, 89.0f);
    EXPECT_EQ(p.settings.cutoff1, 7.0f);
}

}  // namespace
}  // namespace tarvel
