// Watch a movie through the headless console: playback order and timing on the
// virtual clock, pause, stepping, the end of a movie, the stop after frame 999, a
// frame that is not an image, and F10 to another directory for one visit.
#include "screens/watch_movie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "frontends/headless/headless.h"
#include "tests/screens/screen_testing.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

// What the graphics page showed when the player read the keyboard: seconds since
// the movie was chosen and the first data byte (the frame's tag; 0 before any).
struct Seen {
    // Seconds on the front end's clock since `start`, which choose() sets just before its Enter is
    // read.
    double at;
    int tag;
    friend bool operator==(const Seen& a, const Seen& b) {
        // Times match within 0.05 s, since the player polls in small steps, while tags must match
        // exactly. Because of the tolerance, a == b and b == c do not imply a == c.
        return a.tag == b.tag && a.at > b.at - 0.05 && a.at < b.at + 0.05;
    }
    // GoogleTest uses this to print the entries when two lists of Seen differ.
    friend std::ostream& operator<<(std::ostream& os, const Seen& s) {
        return os << "{" << s.at << "s, tag " << s.tag << "}";
    }
};

// The tests queue keys, delays and probes, then run watchMovie or runMenuChoice, which fills
// `seen` as the queue is played. With one second a frame, the times in `seen` are whole seconds
// unless a pause or a delay sets them.
struct WatchFixture : ::testing::Test {
    TempDir dir;
    HeadlessFrontEnd fe;
    Console con{fe};
    Program p{con};
    double start = 0;
    std::vector<Seen> seen;

    void SetUp() override {
        con.softKeyF9 = "@\r";
        p.settings.frameSeconds = 1;
        p.settings.displayMode = 2;
    }
    // Frames NAME.MOV, NAME.1, ... tagged firstTag, firstTag + 1, ...
    void writeMovie(const std::string& path, int frames, int firstTag) {
        // With 3 frames and firstTag 10, FILM.MOV gets tag 10, FILM.1 gets 11 and FILM.2 gets 12.
        for (int n = 0; n < frames; ++n)
            dir.write(path + (n == 0 ? ".MOV" : "." + std::to_string(n)), imageBytes(firstTag + n));
    }
    // Enter in the list, noting the time the movie starts.
    void choose() {
        // Queued ahead of Enter, so the time is taken when the list is about to read that key and
        // not when the test is being set up.
        fe.check([this](const Console&) { start = fe.clockSeconds(); });
        fe.key(key::Enter);
    }
    void probe() {
        fe.check([this](const Console& c) {
            // A tag of -1 stands for the text screen, so a movie that has ended cannot be mistaken
            // for the 0 of a page without a frame.
            seen.push_back({fe.clockSeconds() - start, c.mode == 0 ? -1 : c.graphics[0]});
        });
    }
    void expectList(int highlightedRow) {
        fe.check([highlightedRow](const Console& c) {
            EXPECT_EQ(c.mode, 0);
            EXPECT_EQ(rowText(c, 2).substr(31, 19), "RETRIEVE A TARVELON");
            EXPECT_EQ(rowText(c, 5).substr(3, 52),
                      "MOVIE NAME                         MOVIE DESCRIPTION");
            // The first entry is in row 7, so row 8 means the second movie is highlighted.
            EXPECT_EQ(attrAt(c, highlightedRow, 4), makeAttr(4, 14));
        });
    }
};

TEST_F(WatchFixture, FramesPlayInOrderAndTheMovieStartsAgainWithoutAnExtraWait) {
    struct Case {
        int frames;
        std::vector<Seen> expected;
    };
    const Case cases[] = {
        {3, {{0, 0}, {1, 10}, {2, 11}, {3, 12}, {4, 10}, {5, 11}}},
        {1, {{0, 0}, {1, 10}, {2, 10}, {3, 10}}},
    };
    for (const Case& c : cases) {
        // Each case has its own directory: beside the FILM.1 and FILM.2 of the first case, a
        // one-frame FILM would play as three frames.
        std::string folder = "F" + std::to_string(c.frames);
        std::filesystem::create_directory(dir / folder);
        p.settings.mapPath = folder + "\\";
        writeMovie(folder + "/FILM", c.frames, 10);
        seen.clear();
        choose();
        probe();
        // The delay is a little shorter than a frame, so each probe is taken at the next read:
        // after the one at 1 s it is due at 1.9 s and runs at 2 s. A delay of a full second could
        // slip to the read after that.
        for (std::size_t i = 1; i < c.expected.size(); ++i) fe.delay(0.9), probe();
        // The first Esc ends the movie and the second leaves the list.
        fe.key(key::Esc).key(key::Esc);
        watchMovie(p);
        EXPECT_TRUE(fe.scriptDone());
        EXPECT_EQ(seen, c.expected) << c.frames << " frames";
    }
}

TEST_F(WatchFixture, LetterPausesAndAnotherPlaysOn) {
    writeMovie("FILM", 3, 10);
    choose();
    fe.delay(1.5).keys("p");  // arrives while frame 1 is shown and is read after its second
    probe();
    fe.delay(5);
    probe();
    fe.keys("q");
    probe();
    fe.key(key::Esc).key(key::Esc);
    watchMovie(p);
    EXPECT_TRUE(fe.scriptDone());
    // The pause begins at 2 s with FILM.1 on the page, and 5 s later it is still there. The second
    // letter is acted on at once, so FILM.2 has had its second by 8 s.
    EXPECT_EQ(seen, (std::vector<Seen>{{2, 11}, {7, 11}, {8, 12}}));
}

TEST_F(WatchFixture, EscWhilePausedGoesBackToTheListOnTheSameMovie) {
    writeMovie("AFILM", 2, 10);
    writeMovie("BFILM", 2, 20);
    // The second movie is chosen, so that returning to the same entry differs from returning to
    // the top of the list.
    fe.key(key::Down);
    choose();
    fe.delay(1.5).keys("p");
    probe();
    fe.key(key::Esc);
    expectList(8);
    fe.key(key::Esc);
    watchMovie(p);
    EXPECT_TRUE(fe.scriptDone());
    EXPECT_EQ(seen, (std::vector<Seen>{{2, 21}}));
    EXPECT_EQ(p.movieSelection, 2);
}

TEST_F(WatchFixture, SteppingForwardsAndBackwards) {
    struct Step {
        std::optional<KeyEvent> key;  // none: a running frame, seen after 0.9 s
        // What the keyboard read after the step finds. A step that shows a frame includes that
        // frame's second; one that shows none leaves the time unchanged.
        Seen after;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Take n as the number of the frame last shown. After two PgUp it is 1; two PgDn bring it to 0
    // and then -1, with FILM.MOV shown both times. PgUp then shows FILM.MOV again for 0, and only
    // the next one reaches FILM.1.
    const Case cases[] = {
        {"PgUp first",
         {{key::PgUp, {1, 10}},
          {key::PgUp, {2, 11}},
          {key::PgDn, {3, 10}},  // the frame before the one last shown
          {key::PgDn, {4, 10}},  // n goes to -1
          {key::PgUp, {5, 10}},  // and counts up through 0
          {key::PgUp, {6, 11}},
          {key::PgUp, {7, 12}},
          {key::PgUp, {7, 12}},  // past the end: no frame until the next key
          {key::PgUp, {8, 10}},
          {key::chr('g'), {9, 11}},  // plays on by itself
          {std::nullopt, {10, 12}}}},
        {"PgDn first leaves n at 0", {{key::PgDn, {1, 10}}, {key::PgUp, {2, 11}}}},
        {"PgDn while paused", {{key::chr('p'), {0, 0}}, {key::PgDn, {1, 10}}}},
    };
    for (const Case& c : cases) {
        seen.clear();
        writeMovie("FILM", 3, 10);
        choose();
        std::vector<Seen> expected;
        for (const Step& s : c.steps) {
            if (s.key)
                fe.key(*s.key);
            else
                fe.delay(0.9);
            // One probe is queued for each step, so seen and expected line up entry by entry.
            probe();
            expected.push_back(s.after);
        }
        fe.key(key::Esc).key(key::Esc);
        watchMovie(p);
        EXPECT_TRUE(fe.scriptDone()) << c.what;
        EXPECT_EQ(seen, expected) << c.what;
    }
}

TEST_F(WatchFixture, NoWaitBetweenFramesWithFrameSecondsZero) {
    p.settings.frameSeconds = 0;
    writeMovie("FILM", 3, 10);
    std::uint64_t presentsAtStart = 0, presentsAtProbe = 0;
    // Counted from the moment before Enter; the difference taken at the probe covers only the
    // start of the movie and the 0.02 s of playing.
    fe.check([&](const Console&) { presentsAtStart = fe.presents; });
    choose();
    fe.delay(0.02);
    probe();
    fe.check([&](const Console&) { presentsAtProbe = fe.presents; });
    fe.key(key::Esc).key(key::Esc);
    watchMovie(p);
    // Stops the test here if the probe never ran, since seen[0] would then not exist.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_LT(seen[0].at, 0.05);
    EXPECT_GE(presentsAtProbe - presentsAtStart, 15u);  // a frame loaded between polls
}

// A front end whose every drawing of a changed page takes `drawSeconds` of
// its clock: the player's work shows on the clock as a real terminal's would.
struct SlowDrawing : HeadlessFrontEnd {
    // Longer than the 0.01 s a frame used in the test below, so there the drawing sets the pace
    // and not the setting.
    double drawSeconds = 0.02;
    double drawing = 0;  // clock time spent drawing
    std::uint64_t shownGeneration = 0;
    std::vector<int> shownTags;
    void present(const Console& con, bool force) override {
        HeadlessFrontEnd::present(con, force);
        // The same page presented again costs nothing; only a new generation adds drawing time and
        // a tag.
        if (con.generation == shownGeneration) return;
        shownGeneration = con.generation;
        drawing += drawSeconds;
        if (con.mode != 0) shownTags.push_back(con.graphics[0]);
        // Turns endless playing into a failed test. A player that never waits might never reach
        // the end of the queued delay, and the run would hang.
        if (shownTags.size() > 1000) throw std::runtime_error("the player never rests");
    }
    LocalTime now() override {
        LocalTime t = HeadlessFrontEnd::now();
        // The player's clock includes the drawing time, so it can tell that a frame took 0.02 s to
        // appear.
        t.secondsSinceMidnight += drawing;
        return t;
    }
};

TEST(WatchMovie, FramesAreReadNoFasterThanDrawnAndThePlayerMostlyRests) {
    for (float frameSeconds : {0.0f, 0.01f}) {
        TempDir dir;
        // Front end, console and program are new in each round, so the tags and the drawing time
        // start from nothing.
        SlowDrawing fe;
        Console con{fe};
        Program p{con};
        p.settings.frameSeconds = frameSeconds;
        p.settings.displayMode = 2;
        for (int n = 0; n < 3; ++n)
            dir.write("FILM" + (n == 0 ? std::string(".MOV") : "." + std::to_string(n)),
                      imageBytes(10 + n));
        double startClock = 0, startDrawing = 0;
        // Both figures are taken just before Enter, which keeps the drawing of the list out of the
        // measurement.
        fe.check([&](const Console&) {
            startClock = fe.clockSeconds();
            startDrawing = fe.drawing;
        });
        fe.key(key::Enter).delay(2.0);
        double endClock = 0, endDrawing = 0;
        fe.check([&](const Console&) {
            endClock = fe.clockSeconds();
            endDrawing = fe.drawing;
        });
        fe.key(key::Esc).key(key::Esc);
        watchMovie(p);
        const double drawing = endDrawing - startDrawing;
        // Drawing is counted apart from clockSeconds, so the time that passed is the sum of the
        // two.
        const double total = drawing + (endClock - startClock);
        // With 0.02 s for a drawing, a share of 0.26 means at least about 0.077 s from one frame
        // to the next, so close to three quarters of the time is rest.
        EXPECT_LE(drawing, 0.26 * total) << frameSeconds;
        // Every frame read was drawn, in order, round the movie.
        ASSERT_GE(fe.shownTags.size(), 6u) << frameSeconds;
        // The tags must run 10, 11, 12, 10: after 12, (12 - 10 + 1) % 3 is 0, which gives 10
        // again. A frame read but not drawn would leave a gap here.
        for (std::size_t i = 1; i < fe.shownTags.size(); ++i)
            EXPECT_EQ(fe.shownTags[i], 10 + (fe.shownTags[i - 1] - 10 + 1) % 3)
                << frameSeconds << " at " << i;
    }
}

TEST_F(WatchFixture, StopsAfterFrame999UntilAKey) {
    p.settings.frameSeconds = 0;
    dir.write("FILM.MOV", imageBytes(10));
    dir.write("FILM.1", imageBytes(11));
    // Hard links give FILM.1 another 997 names, so frames 2 to 998 exist without 997 more image
    // files being written.
    for (int n = 2; n <= 998; ++n)
        std::filesystem::create_hard_link(dir / "FILM.1", dir / ("FILM." + std::to_string(n)));
    dir.write("FILM.999", imageBytes(99));
    // This frame exists, so stopping at 999 is a limit of the player and not the end of the files.
    // Its tag 77 must not be seen.
    dir.write("FILM.1000", imageBytes(77));
    choose();
    fe.delay(30);
    probe();
    // Frame 999 is still on the page at 30 s, so the movie has not started again. A letter, which
    // would pause a running movie, now leads back to the list.
    fe.keys("a");
    expectList(7);
    fe.key(key::Esc);
    watchMovie(p);
    EXPECT_TRUE(fe.scriptDone());
    EXPECT_EQ(seen, (std::vector<Seen>{{30, 99}}));
}

TEST_F(WatchFixture, FrameThatIsNotAnImageGivesTheNoticeAndTheMainMenu) {
    std::string foreign = imageBytes(11);
    foreign[0] = 'P';
    // One bad frame is too short and the other has the right size but a wrong first byte; both
    // must be refused alike.
    for (const std::string& badFrame : {std::string(100, 'T'), foreign}) {
        writeMovie("BAD", 1, 10);
        dir.write("BAD.1", badFrame);
        // A good frame after the bad one: the movie must stop at BAD.1 and not skip to this one.
        dir.write("BAD.2", imageBytes(12));
        writeMovie("GOOD", 2, 20);
        const ScreenTable screens{.watchMovie = watchMovie};
        // notices() reads fe.tones, so a tone left from the round before would be counted again.
        fe.tones.clear();
        seen.clear();
        // The second round needs the list to open on BAD again, although the first round ended on
        // GOOD.
        fe.key(key::F4);
        choose();
        // No Esc is queued: the bad frame alone has to end the screen, or this call would not
        // return.
        runMenuChoice(p, screens);
        ASSERT_EQ(notices(fe).size(), 1u);
        EXPECT_EQ(notices(fe)[0], centred("'BAD.1' is most definitely NOT a Tarvelon file"));
        ASSERT_EQ(fe.tones.size(), 1u);
        // BAD.MOV keeps its full second, and the notice comes only when BAD.1 is due.
        EXPECT_NEAR(fe.tones[0].at - start, 1, 0.05);  // after BAD.MOV's second
        // The bad frame is dealt with by the notice alone and leaves no program error behind.
        EXPECT_EQ(p.lastErrorCode, 0);
        EXPECT_EQ(p.lastErrorSite, 0);

        // Runs when the second runMenuChoice first reads the keyboard, so it sees the menu the
        // program came back to.
        fe.check([](const Console& c) {
            EXPECT_NE(rowText(c, 2).find("MAIN MENU"), std::string::npos);
        });
        fe.key(key::F4).key(key::Down);
        choose();
        probe();
        fe.delay(0.9);
        probe();
        fe.delay(0.9);
        probe();
        fe.key(key::Esc).key(key::Esc);
        runMenuChoice(p, screens);
        EXPECT_TRUE(fe.scriptDone());
        EXPECT_EQ(seen, (std::vector<Seen>{{0, 0}, {1, 20}, {2, 21}}));
    }
}

// A frame that is there but cannot be read (a link to a file whose reading
// fails) is reported for what it is, and the program goes on.
TEST_F(WatchFixture, FrameThatCannotBeReadIsReportedSo) {
    writeMovie("READ", 1, 10);
    // The link is the second frame, so READ.MOV plays normally and the failure comes in the middle
    // of the movie.
    std::filesystem::create_symlink("/proc/self/mem", dir / "READ.1");
    const ScreenTable screens{.watchMovie = watchMovie};
    fe.key(key::F4);
    choose();
    runMenuChoice(p, screens);
    ASSERT_EQ(notices(fe).size(), 1u);
    EXPECT_EQ(notices(fe)[0], centred("'READ.1' cannot be read"));
    EXPECT_EQ(p.lastErrorCode, 0);
    EXPECT_EQ(p.lastErrorSite, 0);
}

TEST_F(WatchFixture, FirstFrameGoneSinceTheScanGivesANoticeAndTheList) {
    writeMovie("GONE", 2, 10);
    // The list has been built when this runs, so GONE can still be chosen. A missing later frame
    // just ends a movie, but a missing .MOV must be reported.
    fe.check([this](const Console&) { std::filesystem::remove(dir / "GONE.MOV"); });
    p.settings.messageSeconds = 2;
    choose();
    // Longer than the 2 s of the message, so the notice has gone by itself when the list is
    // checked.
    fe.delay(5);
    expectList(7);
    fe.key(key::Esc);
    watchMovie(p);
    EXPECT_TRUE(fe.scriptDone());
    ASSERT_EQ(notices(fe).size(), 1u);
    EXPECT_EQ(notices(fe)[0], centred("'GONE.MOV' is no longer in the directory"));
    EXPECT_EQ(p.lastErrorCode, 0);
}

TEST_F(WatchFixture, ChangedDirectoryHoldsForOneVisit) {
    std::filesystem::create_directory(dir / "old");
    std::filesystem::create_directory(dir / "new");
    writeMovie("old/OLDFILM", 1, 10);
    writeMovie("new/NEWFILM", 1, 20);
    // The setting is in capitals while the directory is "old" on disk, so the lookup must not
    // depend on case.
    p.settings.mapPath = "OLD\\";
    const ScreenTable screens{.watchMovie = watchMovie};
    fe.key(key::F4);
    fe.check([](const Console& c) { EXPECT_EQ(rowText(c, 7).substr(3, 7), "OLDFILM"); });
    fe.key(key::F10).keys("new").key(key::Enter);
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 23), "Current Directory: NEW\\" + std::string(57, ' '));
        EXPECT_EQ(rowText(c, 7).substr(3, 7), "NEWFILM");
    });
    choose();
    probe();
    fe.delay(0.9);
    probe();
    fe.key(key::Esc).key(key::Esc);
    runMenuChoice(p, screens);
    // The new directory served for the list and the movie, but the setting is the old one again
    // once the visit is over. Retrieving a map, by contrast, keeps the change.
    EXPECT_EQ(p.settings.mapPath, "OLD\\");
    EXPECT_EQ(seen, (std::vector<Seen>{{0, 0}, {1, 20}}));

    // A second visit confirms that the list itself, and not just the setting, is back at the old
    // directory.
    fe.key(key::F4);
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 23).substr(0, 23), "Current Directory: OLD\\");
        EXPECT_EQ(rowText(c, 7).substr(3, 7), "OLDFILM");
    });
    fe.key(key::Esc);
    runMenuChoice(p, screens);
    EXPECT_TRUE(fe.scriptDone());
}

TEST_F(WatchFixture, DirectoryWithoutMoviesShowsTheNotice) {
    // The directory holds a map but no movie, so files of the other kind must not count.
    dir.write("A.MAP", imageBytes(1));
    fe.check([](const Console& c) {
        EXPECT_EQ(rowText(c, 8).substr(14, 49),
                  "There are no Tarvelons in the selected directory.");
        EXPECT_EQ(rowText(c, 10).substr(24, 27), "<press any key to continue>");
    });
    fe.key(key::F2);
    watchMovie(p);
    EXPECT_TRUE(fe.scriptDone());
}

}  // namespace
}  // namespace tarvel
