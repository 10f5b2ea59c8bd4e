// Whole-screen goldens (characters and attributes) of the screens that are not
// forms: the main menu, the screen frame in colours of its own, the Retrieve and
// Watch lists over a few saved maps and movies, the colour cells and the map
// colour editor of Set Defaults, a map as Make a map leaves it (its text page,
// and its graphics page as a hash with the legend and label lines in full), and
// the notices: no maps, a map that cannot be loaded, the fatal report.
// TARVEL_UPDATE_GOLDENS=1 writes them anew (see tests/support/page_golden.h).
#include <gtest/gtest.h>

#include <string>

#include "app/fatal_report.h"
#include "screens/defaults_screen.h"
#include "screens/make_map.h"
#include "screens/retrieve_map.h"
#include "screens/screen_frame.h"
#include "screens/watch_movie.h"
#include "tests/screens/form_fixture.h"
#include "tests/screens/screen_testing.h"
#include "tests/support/page_golden.h"

namespace tarvel {
namespace {

// The label and legend rows of a map: text rows 22 to 25 of the graphics page.
constexpr int kLabelLines = 168, kLastLine = 199;

struct PageGoldens : FormFixture {
    // The text page as the screen next waits for a key, compared with its golden.
    void golden(const std::string& name) {
        fe.check([name](const Console& c) { expectGoldenPage(c, "screens/golden/" + name); });
    }
    // The text page and the graphics page in short.
    void graphicsGolden(const std::string& name) {
        fe.check([name](const Console& c) {
            expectGolden(pageWithAttributes(c) + graphicsDigest(c, kLabelLines, kLastLine),
                         "screens/golden/" + name);
        });
    }
    // Maps or movies NAME.MAP / NAME.MOV (with two more frames), with descriptions.
    void writeSaved(const char* extension) {
        const char* names[] = {"STORM", "QUIET", "DAWN"};
        const char* texts[] = {"The storm of the fourth", "A quiet night on 40 m", ""};
        for (int i = 0; i < 3; ++i) {
            const std::string base = names[i];
            dir.write(base + extension, imageBytes(i + 1));
            if (std::string(extension) == ".MOV")
                for (int n = 1; n <= 2; ++n)
                    dir.write(base + "." + std::to_string(n), imageBytes(9));
            if (*texts[i] != '\0') dir.write(base + ".DES", std::string(texts[i]) + "\r\n\x1A");
        }
    }
    void runRetrieve() {
        p.savedMapPath = p.settings.mapPath;
        retrieveMap(p);
        EXPECT_TRUE(fe.scriptDone());
    }
};

TEST_F(PageGoldens, MainMenu) {
    golden("main_menu");
    fe.key(key::Down).key(key::Down).key(key::Down);
    golden("main_menu_item_4");
    fe.key(key::Enter);
    EXPECT_EQ(mainMenu(p), 4);
}

TEST_F(PageGoldens, ScreenFrameInItsOwnColours) {
    p.settings.headerColours = {1, 3};
    p.settings.footerColours = {13, 6};
    setColours(con, 7, 0);
    clearScreen(con);
    drawScreenFrame(con, p.settings, "A TITLE", 36, "Esc - leave");
    expectGoldenPage(con, "screens/golden/screen_frame");
}

TEST_F(PageGoldens, RetrieveList) {
    writeSaved(".MAP");
    golden("retrieve_list");
    fe.key(key::Down).key(key::F10);
    golden("retrieve_list_directory");
    fe.key(key::Esc).key(key::Esc);
    runRetrieve();
}

TEST_F(PageGoldens, WatchList) {
    writeSaved(".MOV");
    golden("watch_list");
    fe.key(key::End);
    golden("watch_list_last");
    fe.key(key::Esc);
    watchMovie(p);
    EXPECT_TRUE(fe.scriptDone());
}

TEST_F(PageGoldens, ColourCellsAndTheMapColourEditor) {
    Console blank{fe};
    dir.write("DEFAULTS.PIC", screenImageBytes(blank));
    fe.key(key::Up).keys("FFFB");  // the footer cell
    fe.key(key::Up).keys("BB");    // the header cell
    golden("colour_cells");
    fe.key(key::Down).key(key::Down).key(key::F6);
    fe.keys("fBBB");
    graphicsGolden("map_colour_editor");
    fe.key(key::Esc).key(key::Esc);
    runScreen(setDefaults);
}

TEST_F(PageGoldens, MapAsMakeAMapLeavesIt) {
    fe.key(key::F10).delay(kRunSeconds);
    graphicsGolden("map_made");
    fe.keys(" ").key(key::Esc);
    runScreen(makeMap);
}

TEST_F(PageGoldens, Notices) {
    golden("notice_no_maps");
    fe.key(key::Enter);
    runRetrieve();

    // A map of another kind: the page as the notice shows.
    std::string foreign = imageBytes(1);
    foreign[0] = 'X';
    dir.write("ODD.MAP", foreign);
    std::string shown;
    fe.onMessage = [&](const std::string&) { shown = pageWithAttributes(con); };
    fe.key(key::Enter).key(key::Esc);
    runRetrieve();
    expectGolden(shown, "screens/golden/notice_not_a_map");

    textMode(con);
    golden("fatal_report");
    fe.keys("x");
    EXPECT_THROW(fatalReport(con, TarvelError{errors::FileNotFound, site::ColourPicture}),
                 ProgramEnded);
}

}  // namespace
}  // namespace tarvel
