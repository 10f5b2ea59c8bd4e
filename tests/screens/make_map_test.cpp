// The Make a map screen through the headless console.
#include "screens/make_map.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/form_common.h"
#include "tests/screens/form_fixture.h"
#include "tests/support/map_runs.h"

namespace tarvel {
namespace {

using MakeMapTest = FormFixture;

TEST_F(MakeMapTest, DrawsTheForm) {
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 2),
                  "\xBA Velmorantworks                 MAKE A TARVEL                       "
                  "Tarvel II \xBA");
        EXPECT_EQ(trimmed(rowText(c, 25)),
                  "Esc - return to main menu                                    F10 - make the "
                  "map");
        EXPECT_EQ(rowText(c, 6),
                  "  A Tarvel represents world wide propagation conditions that exist on a      "
                  "   ");
        EXPECT_EQ(trimmed(rowText(c, 11)),
                  "  and +/- an hour or so (although conditions can change quite rapidly an hour");
        EXPECT_EQ(trimmed(rowText(c, 15)),
                  "  Enter the date, time, flux, (with optional file name) and press F10");
        EXPECT_EQ(trimmed(rowText(c, 8)), "");
        EXPECT_EQ(trimmed(rowText(c, 13)), "");
        EXPECT_EQ(trimmed(rowText(c, 17)),
                  "       Date: 07-15        Time: 1345 EST        Flux: 150");
        EXPECT_EQ(trimmed(rowText(c, 19)), "       Optional file name to save Tarvel: ________");
        EXPECT_EQ(trimmed(rowText(c, 20)),
                  "       Optional file description: ________________________________________");
        EXPECT_EQ(attrAt(c, 6, 3), makeAttr(14, 4));    // explanation
        EXPECT_EQ(attrAt(c, 17, 8), makeAttr(7, 0));    // prompt
        EXPECT_EQ(attrAt(c, 17, 38), makeAttr(7, 0));   // time zone
        EXPECT_EQ(attrAt(c, 17, 33), makeAttr(12, 2));  // data
        EXPECT_EQ(attrAt(c, 17, 57), makeAttr(12, 2));
        EXPECT_EQ(attrAt(c, 19, 50), makeAttr(12, 2));
        EXPECT_EQ(attrAt(c, 20, 74), makeAttr(12, 2));
        EXPECT_EQ(c.row, 17);  // the date field is edited first
        EXPECT_EQ(c.col, 14);
    });
    fe.key(key::Esc);
    runScreen(makeMap);
}

// F10 with the form as it comes, and with accepted entries: one frame, drawn for
// the date, time and flux of the form, nothing saved.
TEST_F(MakeMapTest, AcceptedEntriesMakeOneMap) {
    struct Case {
        const char* name;
        const char* date;  // typed into the date field; nullptr: as it comes
        const char* time;
        MapRun expected;
    };
    const Case cases[] = {
        {"as it comes", nullptr, nullptr, oneMap(150, 7, 15, 13.75f)},
        {"7/4", "7/4", nullptr, oneMap(150, 7, 4, 13.75f)},
        {"0930", nullptr, "0930", oneMap(150, 7, 15, 9.5f)},
        {"2400", "12-31", "2400", oneMap(150, 12, 31, 24)},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        fe.runPolls.clear();
        p.mapFormDate = "07-15";
        p.mapFormTime = "1345";
        PageBytes expected = referenceFrame(tc.expected);
        if (tc.date != nullptr) fe.keys(tc.date);
        fe.key(key::Tab);
        if (tc.time != nullptr) fe.keys(tc.time);
        fe.key(key::F10).delay(kRunSeconds);
        fe.check([&](const Console& c) {
            EXPECT_NE(c.mode, 0);  // the map stays on the screen during the key wait
            EXPECT_TRUE(c.graphics == expected);
        });
        fe.keys(" ");
        fe.check([](const Console& c) {
            EXPECT_EQ(c.mode, 0);
            EXPECT_EQ(c.row, 17);  // the fresh form starts on the date field
            EXPECT_EQ(c.col, 14);
        });
        fe.key(key::Esc);
        runScreen(makeMap);
        EXPECT_EQ(fe.runPolls, std::vector<int>{kPollsPerFrame});
        EXPECT_TRUE(files().empty());
        EXPECT_TRUE(fe.messages.empty());
    }
}

// Refused entries: the message, the cursor back on the field, nothing drawn.
TEST_F(MakeMapTest, RefusedEntries) {
    struct Case {
        const char* typed;
        int tabs;  // fields to move on before typing
        const char* message;
        int row, col;
    };
    const Case cases[] = {
        {"7.4", 0, "Invalid date:  the date must be in the form MM/DD or MM-DD", 17, 14},
        {"930", 1, "Invalid time:  the time must be in the 24 hour format (0500, 1730, etc)", 17,
         33},
        {"map1.x", 3, "Invalid file name:  use eight characters without file extension", 19, 43},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.typed);
        fe.messages.clear();
        tabs(tc.tabs);
        fe.keys(tc.typed).key(key::F10);
        fe.check([&](const Console& c) {
            EXPECT_EQ(c.row, tc.row);
            EXPECT_EQ(c.col, tc.col);
            EXPECT_EQ(c.mode, 0);
        });
        fe.key(key::Esc);
        runScreen(makeMap);
        EXPECT_EQ(fe.messages, std::vector<std::string>{tc.message});
        EXPECT_TRUE(fe.runPolls.empty());
        p.mapFormDate = "07-15";
        p.mapFormTime = "1345";
    }
    EXPECT_TRUE(files().empty());
}

TEST_F(MakeMapTest, PageKeysAndF6DoNothing) {
    fe.key(key::PgUp).key(key::PgDn).key(key::F6);
    fe.check([](const Console& c) {
        EXPECT_EQ(c.row, 17);
        EXPECT_EQ(c.col, 14);
        EXPECT_EQ(c.mode, 0);
    });
    fe.key(key::Esc);
    runScreen(makeMap);
    EXPECT_TRUE(fe.runPolls.empty());
    EXPECT_EQ(fe.beeps(), 0);
}

// A named map: the description file staged first (lower-case extension) and
// put in place with the map, both in mapPath, matched without regard to case.
TEST_F(MakeMapTest, NamedMapWritesDescriptionWithMap) {
    std::filesystem::create_directory(dir / "maps");
    p.settings.mapPath = "MAPS\\";
    tabs(3);
    fe.keys("storm").key(key::Tab).keys("Big storm").key(key::F10);
    fe.check([&](const Console&) {  // the first poll of the drawing
        std::set<std::string> during = files("maps");
        ASSERT_EQ(during.size(), 1u);
        const std::string& staged = *during.begin();
        EXPECT_TRUE(staged.starts_with(".tarvel~STORM.des.")) << staged;
        EXPECT_EQ(dir.read("maps/" + staged), "BIG STORM\r\n\x1A");
    });
    fe.delay(kRunSeconds);
    PageBytes shown{};
    fe.check([&](const Console& c) { shown = c.graphics; });
    fe.keys(" ").key(key::Esc);
    runScreen(makeMap);
    EXPECT_EQ(files("maps"), (std::set<std::string>{"STORM.MAP", "STORM.des"}));
    EXPECT_EQ(dir.read("maps/STORM.des"), "BIG STORM\r\n\x1A");
    std::string map = dir.read("maps/STORM.MAP");
    ASSERT_EQ(map.size(), kScreenImageFileBytes);
    EXPECT_EQ(map.substr(7), std::string(shown.begin(), shown.end()));
    EXPECT_EQ(fe.beeps(), 1);
}

// Esc during the drawing: the description file stays, no map; the beep (when
// wanted) and the key wait still follow, then the fresh form.
TEST_F(MakeMapTest, EscDuringDrawingKeepsDescription) {
    for (const char* beepWhenDone : {"Y", "N"}) {
        SCOPED_TRACE(beepWhenDone);
        p.settings.beepWhenDone = beepWhenDone;
        fe.tones.clear();
        tabs(3);
        fe.keys("a1").key(key::F10).key(key::Esc);
        fe.check([](const Console& c) { EXPECT_NE(c.mode, 0); });  // waiting with the map shown
        fe.keys(" ");
        fe.check([](const Console& c) {
            EXPECT_EQ(c.mode, 0);
            EXPECT_EQ(trimmed(rowText(c, 19)),
                      "       Optional file name to save Tarvel: ________");
        });
        fe.key(key::Esc);
        runScreen(makeMap);
        EXPECT_EQ(files(), std::set<std::string>{"A1.des"});
        EXPECT_EQ(fe.beeps(), beepWhenDone[0] == 'Y' ? 1 : 0);
    }
}

// A description file that cannot be written: a notice, back in the name field,
// nothing drawn; the program goes on.
TEST_F(MakeMapTest, UnwritableDescriptionIsANotice) {
    p.settings.mapPath = "NODIR\\";
    tabs(3);
    fe.keys("storm").key(key::F10);
    fe.check([](const Console& c) {
        EXPECT_EQ(c.row, 19);
        EXPECT_EQ(c.col, 43);
        EXPECT_EQ(c.mode, 0);
    });
    fe.key(key::Esc);
    runScreen(makeMap);
    EXPECT_EQ(fe.messages,
              std::vector<std::string>{"Cannot write NODIR\\STORM.des; the old files stay"});
    EXPECT_TRUE(fe.runPolls.empty());
    EXPECT_TRUE(files().empty());
}

// A map that cannot be saved: after the key wait, the fresh form and a notice.
TEST_F(MakeMapTest, UnsavableMapIsANotice) {
    std::filesystem::create_directory(dir / "STORM.MAP");  // in the way of the map file
    tabs(3);
    fe.keys("storm");
    makeIt();
    fe.key(key::Esc);
    runScreen(makeMap);
    EXPECT_EQ(fe.runPolls, std::vector<int>{kPollsPerFrame});
    EXPECT_EQ(fe.messages, std::vector<std::string>{"Cannot write STORM.MAP; the old files stay"});
    EXPECT_EQ(trimmed(rowText(con, 2)).substr(33, 13), "MAKE A TARVEL");
}

TEST(FileNoticeTest, LongPathsAreCutAtTheFrontToFitTheMessageLine) {
    EXPECT_EQ(fileNotice("Cannot write", "MAPS\\A.DES"), "Cannot write MAPS\\A.DES");
    std::string path = std::string(70, 'D') + "\\STORM.DES";
    std::string notice = fileNotice("Cannot remove", path);
    EXPECT_EQ(notice.size(), 78u);
    EXPECT_EQ(notice.substr(0, 17), "Cannot remove ...");
    EXPECT_EQ(notice.substr(notice.size() - 10), "\\STORM.DES");
    notice = fileNotice("Cannot write", path, "; the old files stay");
    EXPECT_EQ(notice.size(), 78u);
    EXPECT_EQ(notice.substr(0, 16), "Cannot write ...");
    EXPECT_EQ(notice.substr(notice.size() - 30), "\\STORM.DES; the old files stay");
}

// The date and time typed are offered again on the next visit; the flux is not.
TEST_F(MakeMapTest, DateAndTimeKeptBetweenVisits) {
    fe.keys("8/1").key(key::Tab).keys("0600").key(key::Tab).keys("200").key(key::Esc);
    runScreen(makeMap);
    EXPECT_EQ(p.mapFormDate, "8/1");
    EXPECT_EQ(p.mapFormTime, "0600");
    fe.check([](const Console& c) {
        EXPECT_EQ(trimmed(rowText(c, 17)),
                  "       Date: 8/1__        Time: 0600 EST        Flux: 150");
    });
    fe.key(key::Esc);
    runScreen(makeMap);
}

}  // namespace
}  // namespace tarvel
