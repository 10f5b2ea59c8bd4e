// The map generator through the headless console: frames and their file
// names, labels read back from the saved pages, the progress figure, Esc,
// the world picture, failures to save, and the removal of an older movie's
// frames.
#include "render/map_generator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <vector>

#include "console/error.h"
#include "files/file_services.h"
#include "files/file_set.h"
#include "frontends/headless/headless.h"
#include "render/screen_image.h"
#include "tests/render/render_testing.h"
#include "tests/support/immutable.h"
#include "tests/support/map_runs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;
using testing::textOnPage;
using testing::writeFile;

// The mode is a float because that is how the settings hold it; the other settings are those of
// testSettings.
Settings mapSettings(float mode = 1) {
    return testSettings({.displayMode = mode});
}

MapRun singleRun(float flux = 120, float month = 3, float day = 21, float hour = 12) {
    return oneMap(flux, month, day, hour);
}

// Only the hour moves. Both ends count, so the frames number (to - from) / step + 1: 0 to 24 by
// 0.5 gives 49.
MapRun timeMovie(float from, float to, float step, std::string name) {
    MapRun r = singleRun();
    r.hourFrom = from;
    r.hourTo = to;
    r.hourStep = step;
    r.saveName = std::move(name);
    return r;
}

// Blank world pictures in the current directory.
void writeWorldPictures() {
    HeadlessFrontEnd fe;
    Console con(fe);
    graphicsMode(con, 1);
    // An ASSERT in a helper leaves only the helper; the test that called it goes on, though it is
    // marked as failed.
    ASSERT_TRUE(saveScreenImage(con, "WORLD1.PIC"));
    ASSERT_TRUE(saveScreenImage(con, "WORLD2.PIC"));
}

// Directory order is unspecified, hence the sort. Folders and names with a leading dot are listed
// too, so leftover temporary files show up in every comparison built on this. The world pictures
// are left out because the tests put them there themselves.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n != "WORLD1.PIC" && n != "WORLD2.PIC") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The first frame carries the .MOV name and the others count from 1, so 25 frames end at .24.
// Names are sorted as text to match filesIn, which puts DAY.10 before DAY.2.
std::vector<std::string> movieNames(const std::string& base, int frames) {
    std::vector<std::string> names{base + ".MOV"};
    for (int k = 1; k < frames; ++k) names.push_back(base + "." + std::to_string(k));
    std::sort(names.begin(), names.end());
    return names;
}

// The console is built on fe, so fe must be declared first: members are made in that order and
// destroyed in reverse.
struct Frame {
    HeadlessFrontEnd fe;
    Console con{fe};
};

// A saved frame shown in `mode`.
std::unique_ptr<Frame> loadFrame(const std::string& name, int mode = 1) {
    // On the heap, so the console and its front end keep their addresses when the frame is handed
    // back.
    auto f = std::make_unique<Frame>();
    graphicsMode(f->con, mode);
    // An ASSERT would not compile here, since it returns nothing from a function that must return
    // a frame.
    EXPECT_EQ(loadScreenImage(f->con, name), LoadOutcome::Loaded) << name;
    return f;
}

// The figure is four characters, right-aligned with its percent sign, as in "  5%"; a frame being
// saved has four blanks there.
std::string progressOf(const Console& con) {
    return textOnPage(con, 2, 2, 4);
}
// The label line starts at column 2 with the location and has fixed places after it: the date
// field from 16, the time from 23 and the flux from 30. Moving one field in the generator means
// moving its reader here.
std::string timeLabel(const Console& con) {
    return textOnPage(con, 24, 23, 4);
}
std::string fluxLabel(const Console& con) {
    return textOnPage(con, 24, 30, 9);
}
std::string dateLabel(const Console& con) {
    return textOnPage(con, 24, 16, 7);
}

// Holds what a run needs and keeps the console afterwards, so a test can look at the page the run
// left. The sprites are made once from the settings given, so settings have to be changed before
// construction, not after.
struct Generator {
    HeadlessFrontEnd fe;
    Console con{fe};
    Settings settings;
    BandSprites sprites;
    explicit Generator(Settings s) : settings(std::move(s)) {
        sprites = buildBandSprites(con, settings);
    }
    RunResult run(const MapRun& r) { return generateMaps(con, settings, sprites, r); }
};

TEST(MapGenerator, AMapWithoutASaveNameReadsNoFolder) {
    TempDir dir;
    writeWorldPictures();
    for (int k = 1; k <= 50; ++k) writeFile("OLD." + std::to_string(k), "a frame");
    Generator g(mapSettings());
    const long before = folderReadings();
    EXPECT_EQ(g.run(singleRun()).end, RunEnd::Completed);
    EXPECT_EQ(folderReadings() - before, 0);
    MapRun named = singleRun();
    named.saveName = "ONE.MAP";
    EXPECT_EQ(g.run(named).end, RunEnd::Completed);
    EXPECT_EQ(folderReadings() - before, 1);
}

TEST(MapGenerator, SingleNamedMapIsOneFileWithItsLabels) {
    TempDir dir;
    writeWorldPictures();
    // Named like the second frame of a movie called ONE. A single map must neither overwrite it
    // nor clear it away.
    writeFile("ONE.1", "not part of the map");
    Generator g(mapSettings());
    MapRun r = singleRun(120, 3, 21, 9.5f);
    r.saveName = "ONE.MAP";
    RunResult res = g.run(r);
    EXPECT_EQ(res.end, RunEnd::Completed);
    EXPECT_EQ(res.framesSaved, 1);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"ONE.1", "ONE.MAP"}));
    EXPECT_EQ(fileBytes("ONE.MAP").size(), kScreenImageFileBytes);
    EXPECT_EQ(fileBytes("ONE.MAP"), screenImageBytes(g.con));  // the page as it was left
    auto f = loadFrame("ONE.MAP");
    // The legend's dot and solid sprites share the character cells marked "?".
    EXPECT_EQ(textOnPage(f->con, 23, 3, 36), " 7.0 MHz ??14.0 MHz ??21.0 MHz   MUF");
    EXPECT_EQ(textOnPage(f->con, 24, 2, 37), "Testville       3/21 0930EST Flux=120");
    // The progress figure is wiped before the page is saved.
    EXPECT_EQ(progressOf(f->con), "    ");
    // Cells were plotted: the map area is no longer blank.
    int lit = 0;
    for (int y = 16; y <= 167; ++y)
        for (int x = 3; x <= 314; ++x) lit += pixelAt(f->con, x, y) != 0;
    EXPECT_GT(lit, 0);
}

TEST(MapGenerator, TimeMoviesSaveEveryFrameUnderItsNumber) {
    TempDir dir;
    writeWorldPictures();
    Generator g(mapSettings());
    RunResult res = g.run(timeMovie(0, 24, 1, "DAY.MOV"));
    EXPECT_EQ(res.end, RunEnd::Completed);
    EXPECT_EQ(res.framesSaved, 25);
    EXPECT_EQ(filesIn(dir.path()), movieNames("DAY", 25));
    for (int k = 0; k < 25; ++k) {
        auto f = loadFrame(k == 0 ? "DAY.MOV" : "DAY." + std::to_string(k));
        char hhmm[8];
        // Frame k is hour k, and the last one reads 2400, not 0000: the label does not wrap at
        // midnight.
        std::snprintf(hhmm, sizeof hhmm, "%02d00", k);
        EXPECT_EQ(timeLabel(f->con), hhmm) << "frame " << k;
        EXPECT_EQ(progressOf(f->con), "    ") << "frame " << k;
    }

    // The new folder becomes the current one, so it needs world pictures of its own.
    TempDir other;
    writeWorldPictures();
    Generator half(mapSettings(2));
    res = half.run(timeMovie(0, 24, 0.5f, "HALF.MOV"));
    EXPECT_EQ(res.framesSaved, 49);
    EXPECT_EQ(filesIn(other.path()), movieNames("HALF", 49));
    auto last = loadFrame("HALF.48", 2);
    EXPECT_EQ(textOnPage(last->con, 24, 23, 4), "2400");
    EXPECT_EQ(textOnPage(last->con, 2, 2, 4), "    ");
}

TEST(MapGenerator, FluxMovieStepsEvenlyInSunspotNumber) {
    TempDir dir;
    writeWorldPictures();
    Generator g(mapSettings());
    MapRun r = singleRun();
    r.fluxFrom = 75;
    r.fluxTo = 225;
    r.fluxStep = 25;
    r.saveName = "SUN.MOV";
    RunResult res = g.run(r);
    // Six or seven frames are accepted, so the end value 225 may or may not get one. The upper
    // limit also keeps the index below within the seven labels.
    ASSERT_GE(res.framesSaved, 6);
    ASSERT_LE(res.framesSaved, 7);
    // Equal steps in sunspot number are unequal in flux: the gaps grow from 22 (75 to 97) to 28
    // (197 to 225), where equal flux steps would all be 25.
    const char* expected[] = {" Flux= 75", " Flux= 97", " Flux=120", " Flux=144",
                              " Flux=170", " Flux=197", " Flux=225"};
    for (int k = 0; k < res.framesSaved; ++k) {
        auto f = loadFrame(k == 0 ? "SUN.MOV" : "SUN." + std::to_string(k));
        EXPECT_EQ(fluxLabel(f->con), expected[k]) << "frame " << k;
    }
}

TEST(MapGenerator, DateMovieLabelsItsDates) {
    TempDir dir;
    writeWorldPictures();
    Generator g(mapSettings());
    MapRun r = singleRun(120, 1, 1);
    r.monthTo = 2;
    r.dayTo = 6;
    r.dayStep = 7;
    r.saveName = "WEEK.MOV";
    RunResult res = g.run(r);
    // The field is seven characters wide with the month right-aligned, so the blanks are part of
    // what is checked. Counting on a calendar would put the sixth date at 2/5; the label expected
    // is 2/6.
    const char* expected[] = {"  1/ 1 ", "  1/ 8 ", "  1/15 ", "  1/22 ", "  1/29 ", "  2/ 6 "};
    ASSERT_EQ(res.framesSaved, 6);
    for (int k = 0; k < 6; ++k) {
        auto f = loadFrame(k == 0 ? "WEEK.MOV" : "WEEK." + std::to_string(k));
        EXPECT_EQ(dateLabel(f->con), expected[k]) << "frame " << k;
    }
}

// The cell area of a four-colour page: lines 16 to 167.
std::vector<int> cellArea(const Console& con) {
    // Leaves out the progress figure above and the legend and label lines below, so maps whose
    // time labels differ can be compared by their cells alone.
    std::vector<int> px;
    for (int y = 16; y <= 167; ++y)
        for (int x = 0; x < 320; ++x) px.push_back(pixelAt(con, x, y));
    return px;
}

TEST(MapGenerator, LocalTimeIsTurnedIntoUtcAndWrapped) {
    TempDir dir;
    writeWorldPictures();
    struct Case {
        float utcOffset, localHour;
        float utcHour;         // what the model is given
        float notHour;         // a UTC hour whose map differs (-1: none checked)
        const char* label;     // the local time shown
        const char* utcLabel;  // shown for utcHour at UTC + 0
    };
    const Case cases[] = {
        {-5, 21, 2, 21, "2100", "0200"},  // 26 UTC, computed as 2
        {5, 2, 21, 2, "0200", "2100"},    // -3 UTC, computed as 21
        // Just past the ends of the day (a wrap that starts an hour late is wrong).
        {-5, 19.5f, 0.5f, -1, "1930", "0030"},  // 24.5 UTC
        {5, 4.5f, 23.5f, -1, "0430", "2330"},   // -0.5 UTC
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Settings local = mapSettings();
        local.utcOffset = c.utcOffset;
        Generator atLocal(local);
        atLocal.run(singleRun(120, 6, 1, c.localHour));
        Generator atUtc(mapSettings());
        atUtc.run(singleRun(120, 6, 1, c.utcHour));
        EXPECT_EQ(timeLabel(atLocal.con), c.label);
        EXPECT_EQ(timeLabel(atUtc.con), c.utcLabel);
        EXPECT_EQ(cellArea(atLocal.con), cellArea(atUtc.con));
        if (c.notHour < 0) continue;
        Generator atOther(mapSettings());
        atOther.run(singleRun(120, 6, 1, c.notHour));
        EXPECT_NE(cellArea(atLocal.con), cellArea(atOther.con));
    }
}

TEST(MapGenerator, LongLocationIsCutAfterFourteenCharacters) {
    TempDir dir;
    writeWorldPictures();
    Settings s = mapSettings();
    // Fifteen letters, one too many: the O is dropped, and the fifteenth place must read as a
    // blank.
    s.location = "ABCDEFGHIJKLMNO";
    Generator g(s);
    g.run(singleRun());
    EXPECT_EQ(textOnPage(g.con, 24, 2, 15), "ABCDEFGHIJKLMN ");
}

// Each legend band stands where it would stand alone on a blank page, one
// blank column either side, left of its cutoff label.
TEST(MapGenerator, LegendBandsStandAtTheirPlaces) {
    struct Case {
        int mode;
        // The x at which each band's sprite starts; the legend is laid out differently in the two
        // modes.
        std::array<int, 3> left;
    };
    for (const Case& c : {Case{1, {3, 93, 182}}, Case{2, {3, 86, 174}}}) {
        TempDir dir;
        writeWorldPictures();
        Generator g(mapSettings(static_cast<float>(c.mode)));
        g.run(singleRun());
        const int width = c.mode == 1 ? 8 : 16;
        for (std::size_t b = 0; b < 3; ++b) {
            HeadlessFrontEnd fe;
            Console alone(fe);
            graphicsMode(alone, c.mode);
            // On a blank page OR gives the sprite itself, so this page is the expected look of the
            // band and its surroundings.
            pasteImage(alone, c.left[b], 175, g.sprites.band[b], Combine::Or);
            // Starts a line above the sprite and, across, covers one column on either side, so a
            // label or frame touching the band fails as well.
            for (int y = 174; y <= 183; ++y)
                for (int x = c.left[b] - 1; x <= c.left[b] + width; ++x)
                    ASSERT_EQ(pixelAt(g.con, x, y), pixelAt(alone, x, y))
                        << "mode " << c.mode << " band " << b + 1 << " at " << x << "," << y;
        }
    }
}

TEST(MapGenerator, ProgressFigureCountsCellsAndEscStopsBetweenRows) {
    TempDir dir;
    writeWorldPictures();
    Generator g(mapSettings());
    std::vector<std::string> seen;
    // The generator looks for a key before each of its 19 rows, so check i runs when i rows are
    // done. It is queued ahead of the key that lets that row go on.
    for (int i = 0; i < 19; ++i) {
        g.fe.check([&seen](const Console& con) { seen.push_back(progressOf(con)); });
        g.fe.keys("x");  // taken and ignored
    }
    g.fe.keys(std::string(5, 'y'));  // rows 1 to 5 of the second frame
    g.fe.key(key::Esc);
    RunResult res = g.run(timeMovie(0, 24, 1, "RUN.MOV"));
    ASSERT_EQ(seen.size(), 19u);
    EXPECT_EQ(seen[0], "    ");
    // A map has 19 * 39 = 741 cells and the figure is rounded: 39 / 741 is 5.3, shown as 5, and
    // 702 / 741 is 94.7, shown as 95.
    EXPECT_EQ(seen[1], "  5%");   // 39 cells
    EXPECT_EQ(seen[18], " 95%");  // 702 cells
    EXPECT_EQ(res.end, RunEnd::Escaped);
    EXPECT_EQ(res.framesSaved, 1);
    // Esc is read before the sixth row, after 5 * 39 = 195 cells, or 26.3 percent. The unfinished
    // frame keeps its figure because only a finished one is wiped and saved.
    EXPECT_EQ(progressOf(g.con), " 26%");  // 195 cells of the unfinished frame
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"RUN.MOV"}));
}

TEST(MapGenerator, EscInTheThirdFrameKeepsTwoFrames) {
    TempDir dir;
    writeWorldPictures();
    Generator g(mapSettings());
    // Keys for two whole frames and three rows of the third; Esc then meets the fourth row. The
    // third frame is hour 2, whose label stays on the page though it was never saved.
    g.fe.keys(std::string(19 * 2 + 3, 'x'));
    g.fe.key(key::Esc);
    RunResult res = g.run(timeMovie(0, 24, 1, "NAME.MOV"));
    EXPECT_EQ(res.end, RunEnd::Escaped);
    EXPECT_EQ(res.framesSaved, 2);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"NAME.1", "NAME.MOV"}));
    EXPECT_EQ(timeLabel(g.con), "0200");
}

TEST(MapGenerator, ReversedRangesGiveNoFrame) {
    TempDir dir;
    writeWorldPictures();
    Generator g(mapSettings());
    MapRun r = timeMovie(5, 4, 1, "BACK.MOV");
    RunResult res = g.run(r);
    // An empty range is not an error: the run completes with nothing saved and nothing drawn.
    EXPECT_EQ(res.end, RunEnd::Completed);
    EXPECT_EQ(res.framesSaved, 0);
    EXPECT_TRUE(filesIn(dir.path()).empty());
    for (auto b : g.con.graphics) ASSERT_EQ(b, 0);
}

TEST(MapGenerator, MissingOrForeignWorldPictureIsFatal) {
    TempDir dir;
    // No world pictures are written in this test, so the first run finds none.
    Generator g(mapSettings(2));
    try {
        g.run(singleRun());
        FAIL() << "no error raised";
    } catch (const TarvelError& e) {
        EXPECT_EQ(e.number, 53);
        EXPECT_EQ(e.site, site::WorldPicture);
    }
    // Written in lower case on purpose: the file must still be found, or the error would again be
    // 53, for a missing file, instead of 54, for one that is no screen image.
    writeFile("world2.pic", "GIF89a not a screen image");
    try {
        loadWorldPicture(g.con, g.settings);
        FAIL() << "no error raised";
    } catch (const TarvelError& e) {
        EXPECT_EQ(e.number, 54);
        EXPECT_EQ(e.site, site::WorldPicture);
    }
}

TEST(MapGenerator, WorldPictureIsLoadedInTheModeAndColoursOfTheSettings) {
    TempDir dir;
    HeadlessFrontEnd fe;
    Console con(fe);
    graphicsMode(con, 1);
    // A page filled with one colour, so the comparison at the end cannot be met by a page that was
    // only cleared.
    fillBox(con, 0, 0, 319, 199, 2);
    ASSERT_TRUE(saveScreenImage(con, "WORLD1.PIC"));
    Settings s = mapSettings(1);
    s.mapBackground = 4;
    s.mapPalette = 1;
    // No mode is set on this console here; choosing it is left to loadWorldPicture.
    Console shown(fe);
    loadWorldPicture(shown, s);
    EXPECT_EQ(shown.mode, 1);
    EXPECT_EQ(shown.mapBackground, 4);
    EXPECT_EQ(shown.mapPalette, 1);
    EXPECT_EQ(shown.graphics, con.graphics);
}

TEST(MapGenerator, FrameThatCannotBeWrittenEndsTheRunQuietly) {
    TempDir dir;
    writeWorldPictures();
    Settings s = mapSettings();
    // This folder does not exist. The run reports that through its result instead of throwing, and
    // names the file with the backslash path from the settings.
    s.mapPath = "NOPE\\";
    Generator g(s);
    RunResult res = g.run(timeMovie(0, 3, 1, "LOST.MOV"));
    EXPECT_EQ(res.end, RunEnd::SaveFailed);
    EXPECT_EQ(res.framesSaved, 0);
    EXPECT_EQ(res.failedFile, "NOPE\\LOST.MOV");
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

using Folder = std::map<std::string, std::string>;

// Maps each name to its content, with a marker for folders, so one comparison covers names, bytes
// and whether an entry is a file at all.
Folder folderBytes(const fs::path& dir) {
    Folder out;
    for (const auto& n : filesIn(dir))
        out[n] = fs::is_directory(dir / n) ? "<folder>" : fileBytes(dir / n);
    return out;
}

// An old movie of `frames` frames and its description in MAPS.
Folder oldMovie(const std::string& base, int frames) {
    fs::create_directory("MAPS");
    Folder old{{base + ".DES", "old\r\n\x1a"}};
    // Each old frame holds its own name, so one put back under another frame's name would be
    // noticed.
    for (const std::string& name : movieNames(base, frames)) old[name] = "old " + name;
    for (const auto& [name, bytes] : old) writeFile(fs::path("MAPS") / name, bytes);
    return old;
}

// A save that fails part way changes nothing: the old movie and its
// description stay byte for byte, and the failed file is named.
TEST(MapGenerator, AFailedMovieSaveLeavesTheOldMovieAsItWas) {
    struct Case {
        const char* what;
        int oldFrames, newFrames;
        const char* inTheWay;  // a folder standing where a frame goes or must go
        bool lockFolder;       // the folder takes no new file
        const char* failed;
    };
    // The three failures come at different points: at a frame to be written, at an old frame to be
    // removed (25 new frames end at DAY.24, so DAY.27 must go), and at the first name that is not
    // there yet (four old frames end at DAY.3).
    const Case cases[] = {
        {"a frame name that is a folder", 5, 3, "DAY.2", false, "MAPS\\DAY.2"},
        {"an old frame beyond the new ones that is a folder", 30, 25, "DAY.27", false,
         "MAPS\\DAY.27"},
        {"a folder that takes no new file", 4, 6, nullptr, true, "MAPS\\DAY.4"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeWorldPictures();
        Folder before = oldMovie("DAY", c.oldFrames);
        if (c.inTheWay != nullptr) {
            // The blocked name is one of the old frames, so its file makes way for the folder, and
            // the expected content changes with it.
            fs::remove(fs::path("MAPS") / c.inTheWay);
            fs::create_directory(fs::path("MAPS") / c.inTheWay);
            before[c.inTheWay] = "<folder>";
        }
        Settings s = mapSettings();
        s.mapPath = "MAPS\\";
        Generator g(s);
        MapRun r = timeMovie(0, static_cast<float>(c.newFrames - 1), 1, "DAY.MOV");
        RunResult res;
        {
            // Declared outside the branch so that the flag lasts through the run and is lifted at
            // the closing brace, before the folder is read and removed.
            std::unique_ptr<Immutable> guard;
            if (c.lockFolder) {
                // Permission bits do not stop the superuser, so root needs the immutable flag to
                // get the same refusal.
                if (::geteuid() == 0) {
                    guard = std::make_unique<Immutable>("MAPS");
                    if (!guard->isSet()) GTEST_SKIP() << "no immutable flag on this file system";
                } else {
                    // Without write permission on the folder no name can be added or removed, yet
                    // the files already in it can still be overwritten.
                    fs::permissions("MAPS", fs::perms(0555));
                }
            }
            // The new description travels with the run, so a failed save must also leave the old
            // DAY.DES. Staging has to succeed even in the locked folder.
            ASSERT_TRUE(stageFile(r.staged, fs::path("MAPS") / "DAY.DES", "new\r\n\x1a")) << c.what;
            res = g.run(r);
            if (c.lockFolder && ::geteuid() != 0) fs::permissions("MAPS", fs::perms(0755));
        }
        EXPECT_EQ(res.end, RunEnd::SaveFailed) << c.what;
        // All or nothing: in the first case DAY.MOV and DAY.1 come before the blocked DAY.2, yet
        // no frame counts as saved.
        EXPECT_EQ(res.framesSaved, 0) << c.what;
        EXPECT_TRUE(res.oldFilesStay) << c.what;
        EXPECT_EQ(res.failedFile, c.failed) << c.what;
        EXPECT_EQ(folderBytes("MAPS"), before) << c.what;
    }
}

// In a folder that takes no new file the old frames are written in place and
// put back when the save fails; with every file operation failing from the
// Nth on, a file that cannot be put back is named, and the notice no longer
// says the old files stay.
TEST(MapGenerator, AFramePutBackBadlyIsReported) {
    TempDir dir;
    writeWorldPictures();
    int reported = 0;
    for (int n = 1; n < 400; ++n) {
        fs::remove_all("MAPS");
        const Folder before = oldMovie("DAY", 4);
        Settings s = mapSettings();
        s.mapPath = "MAPS\\";
        Generator g(s);
        RunResult res;
        bool met = false;
        {
            ImmutableToFiles guard("MAPS");
            injectFileFault(n, FaultKind::FailOnward);
            res = g.run(timeMovie(0, 5, 1, "DAY.MOV"));  // DAY.4 cannot be made
            met = injectedFaultMet();
            injectFileFault(0, FaultKind::Fail);
        }
        ASSERT_EQ(res.end, RunEnd::SaveFailed) << n;
        const Folder now = folderBytes("MAPS");
        if (res.oldFilesStay) {
            EXPECT_EQ(now, before) << "failure at operation " << n;
        } else {
            const std::string name = res.failedFile.substr(res.failedFile.find('\\') + 1);
            // Written back but perhaps not synced, or not written back at all.
            EXPECT_EQ(before.count(name), 1u) << "failure at operation " << n << ": " << name;
            ++reported;
        }
        if (!met) break;
    }
    EXPECT_GT(reported, 0);
}

// A movie saved over a longer one leaves only its own frames.
TEST(MapGenerator, OlderFramesBeyondTheNewMovieAreRemoved) {
    TempDir dir;
    writeWorldPictures();
    Settings s = mapSettings();
    s.mapPath = "MAPS\\";
    fs::create_directory("MAPS");
    // Near misses for the clean-up: the same base with another extension, a longer base that
    // begins alike, and another base with a frame number.
    const std::vector<std::pair<std::string, std::string>> unrelated = {
        {"STORM.MAP", "a map"},
        {"STORM.DES", "a description\r\n\x1a"},
        {"STORMY.1", "another movie"},
        {"OTHER.3", "yet another"}};
    for (const auto& [name, text] : unrelated) writeFile(fs::path("MAPS") / name, text);
    auto unrelatedIntact = [&] {
        for (const auto& [name, text] : unrelated)
            EXPECT_EQ(fileBytes(fs::path("MAPS") / name), text) << name;
    };
    std::vector<std::string> others = {"OTHER.3", "STORM.DES", "STORM.MAP", "STORMY.1"};
    // Compares the whole listing, so a missing frame, a leftover one and a stray temporary file
    // all fail.
    auto expectFiles = [&](int frames) {
        std::vector<std::string> want = others;
        for (const auto& n : movieNames("STORM", frames)) want.push_back(n);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(filesIn("MAPS"), want);
    };

    Generator five(s);
    EXPECT_EQ(five.run(timeMovie(0, 4, 1, "STORM.MOV")).framesSaved, 5);
    expectFiles(5);

    Generator three(s);
    // Hours 10 to 12, not 0 to 2, so the time labels tell the new frames from the old ones of the
    // same name.
    RunResult res = three.run(timeMovie(10, 12, 1, "STORM.MOV"));
    EXPECT_EQ(res.end, RunEnd::Completed);
    EXPECT_EQ(res.framesSaved, 3);
    expectFiles(3);
    const char* times[] = {"1000", "1100", "1200"};
    for (int k = 0; k < 3; ++k) {
        auto f = loadFrame(k == 0 ? "MAPS/STORM.MOV" : "MAPS/STORM." + std::to_string(k));
        EXPECT_EQ(timeLabel(f->con), times[k]);
    }
    unrelatedIntact();

    Generator stopped(s);
    stopped.fe.keys(std::string(std::size_t{19} * 2, 'x'));
    stopped.fe.key(key::Esc);  // first row of the third frame
    // The name is now in lower case, but the files are expected under their upper-case names: the
    // old movie is matched without regard to case. The stopped run still replaces it with its two
    // frames, so STORM.2 has to go.
    res = stopped.run(timeMovie(0, 24, 1, "storm.mov"));
    EXPECT_EQ(res.end, RunEnd::Escaped);
    EXPECT_EQ(res.framesSaved, 2);
    expectFiles(2);
    unrelatedIntact();
}

// An old frame the save would have to remove but cannot (immutable) is found
// before anything changes: the save fails and the old movie stays whole.
TEST(MapGenerator, FrameThatCannotBeRemovedKeepsTheOldMovie) {
    TempDir dir;
    writeWorldPictures();
    const Folder before = oldMovie("GALE", 4);
    Settings s = mapSettings();
    s.mapPath = "MAPS\\";
    Generator two(s);
    RunResult res;
    {
        ImmutableToFiles guard("MAPS/GALE.2");
        res = two.run(timeMovie(0, 1, 1, "GALE.MOV"));
    }
    EXPECT_EQ(res.end, RunEnd::SaveFailed);
    EXPECT_EQ(res.framesSaved, 0);
    EXPECT_EQ(res.failedFile, "MAPS\\GALE.2");
    EXPECT_TRUE(res.oldFilesStay);
    EXPECT_EQ(folderBytes("MAPS"), before);
}

// Saves under injected faults: a kill at any file operation leaves, after the
// next start's clean-up, the old map or movie with its description or the new
// ones; a failed write leaves the old files when no frame was saved, and the
// frames made so far otherwise; never a temporary file.
struct SaveCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> before;
    MapRun run;
    std::string description;  // the description file staged with the run
};

// One case replaces a single file and its description. The other also has to remove frames: three
// new ones replace DAY.MOV to DAY.2, while DAY.3 and DAY.4 must disappear.
std::vector<SaveCase> saveCases() {
    MapRun map = singleRun(120, 3, 21, 9);
    map.saveName = "STORM.MAP";
    return {
        {"a map over an old one",
         {{"STORM.MAP", std::string(4096, 'o')}, {"STORM.des", "old\r\n\x1a"}},
         map,
         "STORM.des"},
        {"a shorter movie over a longer one",
         {{"DAY.MOV", "o0"},
          {"DAY.1", "o1"},
          {"DAY.2", "o2"},
          {"DAY.3", "o3"},
          {"DAY.4", "o4"},
          {"DAY.DES", "old\r\n\x1a"}},
         timeMovie(0, 2, 1, "DAY.MOV"),
         "DAY.DES"},
    };
}

// Fills MAPS with the case's old files and runs the save; `fault` is armed
// just before the run.
RunResult saveWith(const SaveCase& c, const std::function<void()>& fault, bool* met = nullptr) {
    // Rebuilds the folder from nothing, so calls in a loop do not depend on what an earlier fault
    // left behind.
    fs::remove_all("MAPS");
    fs::create_directory("MAPS");
    for (const auto& [name, bytes] : c.before) writeFile(fs::path("MAPS") / name, bytes);
    Settings s = mapSettings();
    s.mapPath = "MAPS\\";
    Generator g(s);
    MapRun r = c.run;
    // Staged before the fault is armed, so its own file operations are not among those counted.
    EXPECT_TRUE(stageFile(r.staged, fs::path("MAPS") / c.description, "new\r\n\x1a"));
    fault();
    RunResult res = g.run(r);
    if (met != nullptr) *met = injectedFaultMet();
    // Disarmed before returning, or the caller's reading and the next setup could run into the
    // fault.
    injectFileFault(0, FaultKind::Fail);
    return res;
}

// The folder before the save and after it when nothing fails.
struct Outcomes {
    Folder before, after;
};
// The expected new state comes from a real run without faults, not from bytes written by hand.
// This needs the same run to give the same files each time.
Outcomes outcomesOf(const SaveCase& c) {
    saveWith(c, [] {});
    return {Folder(c.before.begin(), c.before.end()), folderBytes("MAPS")};
}

TEST(MapGenerator, ASaveKilledAtAnyFileOperationLeavesTheOldFilesOrTheNewOnes) {
    TempDir dir;
    writeWorldPictures();
    for (const SaveCase& c : saveCases()) {
        const auto [before, after] = outcomesOf(c);
        // Has no upper limit: n grows until the child gets through the save without reaching
        // operation n.
        for (int n = 1;; ++n) {
            // The injected kill ends the whole process, so each save runs in a child that shares
            // the folder with the test. The child leaves by _exit, which skips destructors, so it
            // does not delete the parent's temporary folder.
            pid_t pid = ::fork();
            if (pid == 0) {
                saveWith(c, [n] { injectFileFault(n, FaultKind::Kill); });
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status)) << c.what;
            // Plays the part of the next start. Only after it must the folder be wholly old or
            // wholly new; a mixture of the two fails.
            removeStaleTemporaries("MAPS");
            Folder now = folderBytes("MAPS");
            EXPECT_TRUE(now == before || now == after) << c.what << ", kill at operation " << n;
            if (WEXITSTATUS(status) == 0) {
                EXPECT_EQ(now, after) << c.what;
                std::cout << "generator, " << c.what << ": " << n - 1 << " kills\n";
                break;
            }
            // 137 marks the injected kill; any other code means the child ended for another
            // reason.
            ASSERT_EQ(WEXITSTATUS(status), 137) << c.what;
        }
    }
}

// The run's end for each failing call, one letter per call from the first:
// C completed (the call was tried again), O the save failed and the old files
// stay, N the save failed with the new files put in place (the next start
// finishes it), R an old frame could not be removed, E escaped. Pinned so that
// a change of the status a call ends in shows, not only a wrong folder.
char runLetter(const RunResult& res) {
    switch (res.end) {
        case RunEnd::Completed:
            return 'C';
        case RunEnd::SaveFailed:
            return res.oldFilesStay ? 'O' : 'N';
        case RunEnd::RemoveFailed:
            return 'R';
        case RunEnd::Escaped:
            return 'E';
    }
    return '?';
}

// The case; the end when call 1, 2, ... fails.
const std::map<std::string, std::string> kExpectedRunEnds = {
    {"a map over an old one", "CCOCCCOOOOOOOOOOOOCCCN"},
    {"a shorter movie over a longer one",
     "CCOCCCOOOOCCOCCCOOOOCCOCCCOOOOOOCOCCCOOCOCCCOOOOOOOOOOOOOOOCOCCCCCRRNN"},
};

TEST(MapGenerator, AFailedCallAtAnyFileOperationKeepsTheOldFilesOrReportsWhatIsLeft) {
    TempDir dir;
    writeWorldPictures();
    for (const SaveCase& c : saveCases()) {
        const auto [before, after] = outcomesOf(c);
        int failures = 0;
        std::string ends;
        for (int n = 1;; ++n) {
            bool met = false;
            RunResult res = saveWith(
                c, [n] { injectFileFault(n, FaultKind::Fail); }, &met);
            const std::string at =
                std::string(c.what) + ", failure at operation " + std::to_string(n);
            if (!met) {
                EXPECT_EQ(res.end, RunEnd::Completed) << at;
                EXPECT_EQ(folderBytes("MAPS"), after) << at;
                break;
            }
            ++failures;
            ends += runLetter(res);
            // The next start finishes the save, or removes the old frame moved aside.
            if ((res.end == RunEnd::SaveFailed && !res.oldFilesStay) ||
                res.end == RunEnd::RemoveFailed)
                removeStaleTemporaries("MAPS");
            Folder now = folderBytes("MAPS");
            for (const auto& [name, bytes] : now)
                EXPECT_FALSE(name.starts_with(".")) << at << ": " << name;
            switch (res.end) {
                case RunEnd::Completed:  // the call was tried again
                    EXPECT_EQ(now, after) << at;
                    break;
                case RunEnd::SaveFailed:
                    EXPECT_EQ(res.framesSaved, 0) << at;
                    EXPECT_EQ(now, res.oldFilesStay ? before : after) << at;
                    break;
                case RunEnd::RemoveFailed:  // the new files, and a later old frame not next to them
                    for (const auto& [name, bytes] : after) EXPECT_EQ(now.at(name), bytes) << at;
                    for (const auto& [name, bytes] : now)
                        EXPECT_TRUE(after.count(name) == 1 || name == "DAY.4")
                            << at << ": " << name << " (the movie plays only its own frames)";
                    break;
                case RunEnd::Escaped:
                    ADD_FAILURE() << at;
            }
        }
        EXPECT_EQ(ends, kExpectedRunEnds.at(c.what)) << c.what;
        std::cout << "generator, " << c.what << ": " << failures << " failures\n";
    }
}

// An old map that cannot be replaced (immutable): the save fails and its
// description stays the old one.
TEST(MapGenerator, AMapThatCannotBeReplacedKeepsItsDescription) {
    TempDir dir;
    writeWorldPictures();
    const SaveCase c = saveCases()[0];
    RunResult res;
    {
        fs::create_directory("MAPS");
        writeFile("MAPS/STORM.MAP", "locked");
        ImmutableToFiles guard("MAPS/STORM.MAP");
        Settings s = mapSettings();
        s.mapPath = "MAPS\\";
        writeFile("MAPS/STORM.des", "old\r\n\x1a");
        Generator g(s);
        MapRun r = c.run;
        ASSERT_TRUE(stageFile(r.staged, fs::path("MAPS") / "STORM.des", "new\r\n\x1a"));
        res = g.run(r);
    }
    EXPECT_EQ(res.end, RunEnd::SaveFailed);
    EXPECT_EQ(res.framesSaved, 0);
    EXPECT_EQ(folderBytes("MAPS"), (Folder{{"STORM.MAP", "locked"}, {"STORM.des", "old\r\n\x1a"}}));
}

}  // namespace
}  // namespace tarvel
