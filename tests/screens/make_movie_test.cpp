// The Make a movie screen through the headless console.
#include "screens/make_movie.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "files/folder_lock.h"
#include "files/system_calls.h"
#include "tests/screens/form_fixture.h"

namespace tarvel {
namespace {

using MakeMovieTest = FormFixture;

// A row of 80 characters with texts placed at 1-based columns.
std::string rowWith(const std::vector<std::pair<int, std::string>>& parts) {
    // Each text overwrites the cells under it, so later parts win: a label template goes first and
    // the values after it. {19, "0000"} replaces indexes 18 to 21. A text must end by column 80,
    // or the row grows and no longer equals a screen row; column 0 would make replace throw.
    std::string row(80, ' ');
    for (const auto& [col, text] : parts)
        row.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    return row;
}

// The templates are placed at column 5 and leave blanks where the values go. Here the first label
// fills columns 5 to 17, the value starts at 19 and EST at 24; the second value starts at 42.
const std::string kMode1Row16 =
    "Initial Time:      EST   Final Time:      EST   Time Increment:        ";
const std::string kMode1Row17 = "        Date:                  Flux:           ";
const std::string kMode2Row16 =
    "Initial Date:            Final Date:            Date Increment:        ";
const std::string kMode2Row17 = "        Time:      EST         Flux:           ";
const std::string kMode3Row16 =
    "Initial Flux:            Final Flux:            Flux Increment:        ";
const std::string kMode3Row17 = "        Date:                  Time:      EST";
// The underscores are the empty entry fields: eight cells from column 45 for the name, forty from
// column 36 for the description. Finding this row unchanged later proves that typed text is gone.
const std::string kNameRow =
    rowWith({{8, "Optional file name to save Tarvelon:"}, {45, "________"}});
const std::string kDescriptionRow =
    rowWith({{8, "Optional movie description:"}, {36, std::string(40, '_')}});

const char* kInvalidDate = "Invalid date: the date must be in the form MM/DD or MM-DD";
const char* kInvalidTime = "Invalid time: the time must be in the 24 hour format (0500, 1730, etc)";

// Keys and checks are queued first and play in order once runScreen starts the screen, so each
// check sees the page as the keys queued before it left it.
TEST_F(MakeMovieTest, ModesCycleAndDiscardWhatWasTyped) {
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 2),
                  "\xBA Velmorantworks                MAKE A TARVELON                      "
                  "Tarvel II \xBA");
        EXPECT_EQ(trimmed(rowText(c, 25)),
                  "Esc - return to main menu                                  F10 - make the "
                  "movie");
        EXPECT_EQ(rowText(c, 5),
                  "  A Tarvelon is a series of Tarvels showing how world wide propagation      "
                  "    ");
        EXPECT_EQ(trimmed(rowText(c, 14)),
                  "  Use <PgDn> or <PgUp> to select either time, date, or solar flux variation.");
        EXPECT_EQ(trimmed(rowText(c, 8)), "");
        EXPECT_EQ(trimmed(rowText(c, 13)), "");
        EXPECT_EQ(rowText(c, 16),
                  rowWith({{5, kMode1Row16}, {19, "0000"}, {42, "2400"}, {69, "1.0"}}));
        EXPECT_EQ(rowText(c, 17), rowWith({{5, kMode1Row17}, {19, "07-15"}, {42, "150"}}));
        EXPECT_EQ(rowText(c, 19), kNameRow);
        EXPECT_EQ(rowText(c, 20), kDescriptionRow);
        EXPECT_EQ(attrAt(c, 5, 3), makeAttr(14, 4));
        // Labels, including the EST that follows a value, have one attribute and the entry cells
        // another, so a field that is shifted or too wide shows up here as well as in the text.
        EXPECT_EQ(attrAt(c, 16, 5), makeAttr(7, 0));
        EXPECT_EQ(attrAt(c, 16, 24), makeAttr(7, 0));
        EXPECT_EQ(attrAt(c, 16, 42), makeAttr(12, 2));
        EXPECT_EQ(attrAt(c, 16, 71), makeAttr(12, 2));
        EXPECT_EQ(attrAt(c, 17, 44), makeAttr(12, 2));
        EXPECT_EQ(attrAt(c, 19, 45), makeAttr(12, 2));
    });
    // Five tabs pass both times, the increment, the date and the flux, and reach the name; one
    // more reaches the description. Both get text that the mode change must drop.
    tabs(5);
    fe.keys("abc").key(key::Tab).keys("typed");
    fe.key(key::PgDn);  // time -> date
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 16),
                  rowWith({{5, kMode2Row16}, {19, "07-15"}, {42, "12-15"}, {68, " 30"}}));
        EXPECT_EQ(rowText(c, 17), rowWith({{5, kMode2Row17}, {19, "1345"}, {42, "150"}}));
        EXPECT_EQ(rowText(c, 19), kNameRow);
        EXPECT_EQ(rowText(c, 20), kDescriptionRow);
        // The cursor was in the description field, so this shows that a mode change also returns
        // it to the first field.
        EXPECT_EQ(c.row, 16);
        EXPECT_EQ(c.col, 19);
    });
    // PgUp steps the same way round as PgDn: from date it goes on to flux, not back to time. The
    // order is time, date, flux and time again.
    fe.keys("01-01").key(key::Tab).key(key::PgUp);  // date -> flux
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 16),
                  rowWith({{5, kMode3Row16}, {19, "75_"}, {42, "225"}, {68, " 25"}}));
        EXPECT_EQ(rowText(c, 17), rowWith({{5, kMode3Row17}, {19, "07-15"}, {42, "1345"}}));
    });
    fe.keys("100").key(key::PgDn);  // flux -> time, with the defaults again
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 16),
                  rowWith({{5, kMode1Row16}, {19, "0000"}, {42, "2400"}, {69, "1.0"}}));
        EXPECT_EQ(rowText(c, 17), rowWith({{5, kMode1Row17}, {19, "07-15"}, {42, "150"}}));
        EXPECT_EQ(rowText(c, 19), kNameRow);
    });
    fe.key(key::Esc);
    runScreen(makeMovie);
    // No entry here means that changing modes and leaving with Esc never began drawing.
    EXPECT_TRUE(fe.runPolls.empty());
}

// A run as the form hands it over: the form's own values (flux 150, 07-15,
// 13.75 local) where a case names no others.
struct FormRun {
    // Start and end are equal in every pair, so a quantity that a case does not name stands still.
    // A case names only what its mode varies, in the order of declaration, as designated
    // initializers require.
    float fluxFrom = 150, fluxTo = 150, fluxStep = 1;
    float monthFrom = 7, dayFrom = 15, monthTo = 7, dayTo = 15, dayStep = 1;
    float hourFrom = 13.75f, hourTo = 13.75f, hourStep = 1;
    MapRun run() const {
        return MapRun{.fluxFrom = fluxFrom,
                      .fluxTo = fluxTo,
                      .fluxStep = fluxStep,
                      .monthFrom = monthFrom,
                      .dayFrom = dayFrom,
                      .monthTo = monthTo,
                      .dayTo = dayTo,
                      .dayStep = dayStep,
                      .hourFrom = hourFrom,
                      .hourTo = hourTo,
                      .hourStep = hourStep};
    }
};

// Starting at once in each mode: the run the form hands over, seen through the
// frames it draws (the last one stays on the screen) and the polls it makes.
TEST_F(MakeMovieTest, StartingAtOnceInEachMode) {
    struct Case {
        const char* name;
        // Selects the mode: 0 is time, 1 is date and 2 is flux.
        int pageDowns;
        const char* typed;  // before the start key; a tab moves on a field
        KeyEvent start;
        FormRun expected;
        int frames;  // 0: whatever the generator makes of the run
    };
    // Both ends count: 0 to 24 by 1 makes 25 frames, and by 0.5 makes 49. From 07-15 to 12-15 is
    // 153 days, so steps of 30 give days 0, 30 and so on to 150, which is 6 frames. In the typed
    // flux case 2/1 becomes month 2, day 1 at both ends, and 0630 becomes 6.5 hours.
    const Case cases[] = {
        {"time, F10", 0, "", key::F10, {.hourFrom = 0, .hourTo = 24}, 25},
        {"time, F6", 0, "", key::F6, {.hourFrom = 0, .hourTo = 24}, 25},
        {"time, half hours",
         0,
         "\t\t0.5",
         key::F10,
         {.hourFrom = 0, .hourTo = 24, .hourStep = 0.5f},
         49},
        {"date", 1, "", key::F10, {.monthTo = 12, .dayStep = 30}, 6},
        {"flux", 2, "", key::F10, {.fluxFrom = 75, .fluxTo = 225, .fluxStep = 25}, 0},
        {"flux, typed",
         2,
         "100\t200\t50\t2/1\t0630",
         key::F10,
         {.fluxFrom = 100,
          .fluxTo = 200,
          .fluxStep = 50,
          .monthFrom = 2,
          .dayFrom = 1,
          .monthTo = 2,
          .dayTo = 1,
          .hourFrom = 6.5f,
          .hourTo = 6.5f},
         0},
        // No order check for times or fluxes: handed over as typed.
        {"time, reversed", 0, "1800\t0600", key::F10, {.hourFrom = 18, .hourTo = 6}, 0},
        {"flux, reversed",
         2,
         "200\t100",
         key::F10,
         {.fluxFrom = 200, .fluxTo = 100, .fluxStep = 25},
         0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The fixture is shared by all the cases, and the check after the run expects exactly one
        // entry.
        fe.runPolls.clear();
        // 13:45:30 on the clock must reach the run as 13.75 hours: the form works in whole minutes
        // and drops the seconds.
        fe.setClock(2026, 7, 15, 13 * 3600 + 45 * 60 + 30);
        // The expected run is drawn separately, which gives the poll count and last page that the
        // form's own run must match.
        Reference ref = reference(tc.expected.run());
        // The frame count worked out by hand checks the reference itself, so the two runs cannot
        // agree on a wrong length unnoticed.
        if (tc.frames > 0) {
            EXPECT_EQ(ref.polls, tc.frames * kPollsPerFrame);
        }
        for (int i = 0; i < tc.pageDowns; ++i) fe.key(key::PgDn);
        // The delay lets the whole run pass before the check, which therefore sees the last frame
        // while the screen waits for a key.
        fe.keys(tc.typed).key(tc.start).delay(kRunSeconds);
        fe.check([&](const Console& c) {
            EXPECT_NE(c.mode, 0);
            EXPECT_TRUE(c.graphics == ref.page);
        });
        fe.keys(" ");
        fe.check([&](const Console& c) {
            EXPECT_EQ(c.mode, 0);  // the fresh form, in the same mode
            // Columns 5 to 17 hold the first label, 13 characters in each mode and enough to tell
            // the modes apart.
            EXPECT_EQ(rowText(c, 16).substr(4, 13), (tc.pageDowns == 0   ? kMode1Row16
                                                     : tc.pageDowns == 1 ? kMode2Row16
                                                                         : kMode3Row16)
                                                        .substr(0, 13));
        });
        fe.key(key::Esc);
        runScreen(makeMovie);
        // Comparing the whole vector also proves that the start key began one run and no more.
        EXPECT_EQ(fe.runPolls, std::vector<int>{ref.polls});
        // No case types a file name, so a movie that is only watched must leave nothing in the
        // folder.
        EXPECT_TRUE(files().empty());
    }
}

// Short time entries are expanded when the field is left.
TEST_F(MakeMovieTest, ShortTimeEntriesExpand) {
    struct Case {
        const char* name;
        int pageDowns;
        int tabs;
        const char* typed;  // "" empties the field
        int row, col;
        const char* shown;
    };
    // A number is read as hours with a decimal part: 1.5 is 0130 and 9.5 is 0930. 25 is no hour,
    // so it keeps its mask and draws no message on Tab; only the start key refuses it. The empty
    // flux mode entry tells the most, since that field held 1345 and not 0000.
    const Case cases[] = {
        {"6", 0, 0, "6", 16, 19, "0600"},
        {"1.5", 0, 0, "1.5", 16, 19, "0130"},
        {"empty", 0, 0, "", 16, 19, "0000"},
        {"final 9.5", 0, 1, "9.5", 16, 42, "0930"},
        {"date mode", 1, 3, "5", 17, 19, "0500"},
        {"flux mode", 2, 4, "", 17, 42, "0000"},
        {"25 as typed", 0, 0, "25", 16, 19, "25__"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        for (int i = 0; i < tc.pageDowns; ++i) fe.key(key::PgDn);
        tabs(tc.tabs);
        // An empty string would queue no key and leave the default in place, so one Backspace
        // clears the field instead.
        if (*tc.typed == '\0')
            fe.key(key::Backspace);
        else
            fe.keys(tc.typed);
        fe.key(key::Tab);
        fe.check([&](const Console& c) {
            EXPECT_EQ(rowText(c, tc.row).substr(static_cast<std::size_t>(tc.col - 1), 4), tc.shown);
            EXPECT_EQ(attrAt(c, tc.row, tc.col), makeAttr(12, 2));
        });
        fe.key(key::Esc);
        runScreen(makeMovie);
    }
    // Messages are not cleared between cases, so this covers all of them, including the 25 that is
    // left as typed.
    EXPECT_TRUE(fe.messages.empty());
}

// Refused entries: the screen's message, the cursor on the field, nothing drawn.
TEST_F(MakeMovieTest, RefusedEntries) {
    struct Case {
        const char* name;
        int pageDowns;
        int tabs;
        const char* typed;
        const char* message;
        int row, col;
    };
    // Each entry breaks one rule: a dot as date separator, month 13 or 0, day 32, hour 25, minute
    // 60, a time of three digits, a stray colon, or a name with an extension. The tab count and
    // the row and column must point at the same field.
    const Case cases[] = {
        {"date 7.4", 0, 3, "7.4", kInvalidDate, 17, 19},
        {"initial time 25", 0, 0, "25", kInvalidTime, 16, 19},
        {"final time 130", 0, 1, "130", kInvalidTime, 16, 42},
        {"initial date 13/01", 1, 0, "13/01", kInvalidDate, 16, 19},
        {"final date 7/32", 1, 1, "7/32", kInvalidDate, 16, 42},
        {"date mode time 2460", 1, 3, "2460", kInvalidTime, 17, 19},
        {"flux mode date 0/5", 2, 3, "0/5", kInvalidDate, 17, 19},
        {"flux mode time 930:", 2, 4, "930:", kInvalidTime, 17, 42},
        {"name movie.1", 0, 5, "movie.1",
         "Invalid file name:  use eight characters without file extension", 19, 45},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        fe.messages.clear();
        for (int i = 0; i < tc.pageDowns; ++i) fe.key(key::PgDn);
        tabs(tc.tabs);
        fe.keys(tc.typed).key(key::F10);
        // F10 is pressed on the faulty field itself. Mode 0 shows that the screen is still the
        // text form.
        fe.check([&](const Console& c) {
            EXPECT_EQ(c.row, tc.row);
            EXPECT_EQ(c.col, tc.col);
            EXPECT_EQ(c.mode, 0);
        });
        fe.key(key::Esc);
        runScreen(makeMovie);
        // Exactly one message: the first refusal ends the start, and neither the other fields nor
        // the run add another.
        EXPECT_EQ(fe.messages, std::vector<std::string>{tc.message});
        EXPECT_TRUE(fe.runPolls.empty());
    }
    EXPECT_TRUE(files().empty());
}

// The increment is checked both on leaving the field and on starting. Each refusal keeps the
// cursor there, so the next number is typed straight over the refused one.
TEST_F(MakeMovieTest, TimeIncrementRangeAndMask) {
    tabs(2);
    fe.keys("0").key(key::Tab);
    fe.check([](const Console& c) {  // still in the field after the range message
        EXPECT_EQ(c.row, 16);
        EXPECT_EQ(c.col, 69);
    });
    // 100 fills the three cells but lies above 99, so F10 gives the second range message and
    // starts no run.
    fe.keys("100").key(key::F10);
    fe.keys("0.5").key(key::Tab);
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 16).substr(68, 3), "0.5");
        EXPECT_EQ(c.row, 17);  // on to the date field
        EXPECT_EQ(c.col, 19);
    });
    fe.key(key::Esc);
    runScreen(makeMovie);
    const std::string range = "You must enter a number between  .1 and 99";
    EXPECT_EQ(fe.messages, (std::vector<std::string>{range, range}));
    EXPECT_TRUE(fe.runPolls.empty());
}

// Reversed dates are refused once the description file has been written; equal
// dates make one frame, and the fresh form keeps the date mode.
TEST_F(MakeMovieTest, ReversedDatesRefusedAfterDescription) {
    // The final date keeps its default, 12-15, so 12/20 as the initial date is five days too late.
    fe.key(key::PgDn).keys("12/20");
    tabs(5);
    fe.keys("storm").key(key::F10);
    fe.check([&](const Console& c) {
        EXPECT_EQ(c.row, 16);
        EXPECT_EQ(c.col, 19);
        EXPECT_EQ(files(), std::set<std::string>{"STORM.DES"});
        // With no description typed the file still gets an empty line and the end-of-file
        // character 1A.
        EXPECT_EQ(dir.read("STORM.DES"), "\r\n\x1A");
    });
    // Now equal to the final date, which is allowed: the run has one frame.
    fe.keys("12-15");
    makeIt();
    fe.check([](const Console& c) {
        EXPECT_EQ(c.mode, 0);
        EXPECT_EQ(rowText(c, 16).substr(4, 13), "Initial Date:");
        // The default is back, not the 12-15 just typed: the fresh form keeps the mode but not the
        // entries.
        EXPECT_EQ(rowText(c, 16).substr(18, 5), "07-15");
    });
    fe.key(key::Esc);
    runScreen(makeMovie);
    EXPECT_EQ(fe.messages,
              std::vector<std::string>{"Initial Date must be earlier than Final Date"});
    EXPECT_EQ(fe.runPolls, std::vector<int>{kPollsPerFrame});
    // The only frame is STORM.MOV itself; numbered files begin with the second frame.
    EXPECT_EQ(files(), (std::set<std::string>{"STORM.DES", "STORM.MOV"}));
}

// With the dates refused the description still goes in place. A fault at any
// system call of that save: a notice when it fails, the old description
// unless the notice says otherwise, and nothing of ours left in the folder.
TEST_F(MakeMovieTest, RefusedDatesReportADescriptionThatCannotBePutInPlace) {
    const std::string oldBytes = "OLD\r\n\x1A";
    const std::string newBytes = "\r\n\x1A";
    const std::string dates = "Initial Date must be earlier than Final Date";
    const std::string cannot = "Cannot write STORM.DES";
    int commitFailures = 0;
    for (FaultKind kind : {FaultKind::Fail, FaultKind::FailOnward}) {
        bool met = true;
        int n = 1;
        // Pass n makes the n-th system call fail. The loop ends after the first pass whose fault
        // was never reached, and that pass still goes through the checks below as an undisturbed
        // save.
        for (; met; ++n) {
            SCOPED_TRACE(::testing::Message()
                         << "kind " << static_cast<int>(kind) << " call " << n);
            fe.messages.clear();
            // An earlier pass may have put the new description in place, so the old one is written
            // again each time.
            dir.write("STORM.DES", oldBytes);
            fe.key(key::PgDn).keys("12/20");
            tabs(5);
            fe.keys("storm");
            // Armed from within the script, just before F10, so that n counts the calls of the
            // save and not those made while the form opens.
            fe.check([n, kind](const Console&) { injectFileFault(n, kind); });
            fe.key(key::F10);
            // Whether the fault was reached must be read before it is disarmed, and it is disarmed
            // before Esc so that leaving the screen cannot run into it.
            fe.check([&met](const Console&) {
                met = injectedFaultMet();
                injectFileFault(0, FaultKind::Fail);
            });
            fe.key(key::Esc);
            runScreen(makeMovie);
            // Disarmed again outside the script, so that the clean-up and the reads below work
            // even if the check above never ran.
            injectFileFault(0, FaultKind::Fail);
            lockFolder(dir.path(), false);  // finishes what a save left
            EXPECT_EQ(files(), std::set<std::string>{"STORM.DES"});
            const std::string now = dir.read("STORM.DES");
            // An ASSERT, because front() and back() below need at least one message.
            ASSERT_FALSE(fe.messages.empty());
            const std::vector<std::string> stayed = {cannot + "; the old files stay"};
            if (fe.messages == stayed) continue;  // refused before the dates were checked
            EXPECT_EQ(fe.messages.back(), dates);
            // Only the dates were refused, so the description was saved, either because no fault
            // came or because the save got over it.
            if (fe.messages.size() == 1) {
                EXPECT_EQ(now, newBytes);
                continue;
            }
            // Two messages mean that putting the description in place failed and the dates were
            // still checked. If the notice says the old files stay, the old bytes must be there;
            // the plain notice allows old or new, but never a mixture.
            ++commitFailures;
            ASSERT_EQ(fe.messages.size(), 2u);
            if (fe.messages.front() == stayed.front()) {
                EXPECT_EQ(now, oldBytes);
            } else {
                EXPECT_EQ(fe.messages.front(), cannot);
                EXPECT_TRUE(now == oldBytes || now == newBytes) << now;
            }
        }
        // n has also counted the pass without a fault and the last increment: with 7 calls the
        // loop ends at n = 9, and 9 - 2 = 7.
        std::cout << "refused dates, description"
                  << (kind == FaultKind::Fail ? "" : ", failing onward") << ": " << n - 2
                  << " failures, " << commitFailures << " in the commit so far\n";
    }
    // Without this the test would pass even if no fault ever reached the commit.
    EXPECT_GT(commitFailures, 0);
}

// A movie saved over a longer one keeps none of the old one's frames; a run
// stopped with Esc keeps exactly the frames it saved. Other files stay.
TEST_F(MakeMovieTest, ShorterMovieReplacesLongerOne) {
    // Near misses for a clean-up that matches too much: the same base with another extension, a
    // longer base, and another base with a number. The lower-case storm.des is the description the
    // movie will take over.
    for (const char* other : {"STORM.MAP", "STORMY.1", "OTHER.3", "storm.des"})
        dir.write(other, std::string("keep ") + other);
    // Starts on the initial time, which stays 0000, so the final time sets the length: 0400 gives
    // 5 frames and 0200 gives 3. Four tabs lead from there to the name.
    auto movie = [&](const char* finalTime, const char* description) {
        fe.key(key::Tab).keys(finalTime);
        tabs(4);
        fe.keys("storm").key(key::Tab).keys(description);
        makeIt();
    };
    movie("0400", "five");
    movie("0200", "three");
    fe.key(key::Esc);
    runScreen(makeMovie);
    EXPECT_EQ(fe.runPolls, (std::vector<int>{5 * kPollsPerFrame, 3 * kPollsPerFrame}));
    const std::set<std::string> others = {"STORM.MAP", "STORMY.1", "OTHER.3", "storm.des"};
    std::set<std::string> expected = others;
    // The three frames are STORM.MOV, STORM.1 and STORM.2; STORM.3 and STORM.4 of the longer movie
    // must be gone.
    expected.insert({"STORM.MOV", "STORM.1", "STORM.2"});
    EXPECT_EQ(files(), expected);
    // The existing lower-case file is reused, so no STORM.DES appears beside it, and the text is
    // saved in capitals.
    EXPECT_EQ(dir.read("storm.des"), "THREE\r\n\x1A");  // one description file, the latest

    fe.runPolls.clear();
    fe.escAtRunPoll = 2 * kPollsPerFrame + 1;  // the first row of the third frame
    movie("0400", "stopped");
    fe.key(key::Esc);
    runScreen(makeMovie);
    EXPECT_EQ(fe.runPolls, std::vector<int>{2 * kPollsPerFrame + 1});
    expected = others;
    // Two frames were finished before Esc. STORM.2 from the previous movie must go too, or it
    // would play as a third frame.
    expected.insert({"STORM.MOV", "STORM.1"});
    EXPECT_EQ(files(), expected);
    // storm.des is left out because each movie rewrites it.
    for (const char* other : {"STORM.MAP", "STORMY.1", "OTHER.3"})
        EXPECT_EQ(dir.read(other), std::string("keep ") + other);
}

}  // namespace
}  // namespace tarvel
