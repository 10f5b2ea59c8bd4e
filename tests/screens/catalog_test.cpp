// The catalog: the directory scan (size test, base names, descriptions), the
// paged list and the selection keys, through the headless console.
#include "screens/catalog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_services.h"
#include "frontends/headless/headless.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

// The tag goes into the first page byte, at index 7, while the string still has its full 16391
// bytes. Only then is it cut or padded with zeros to the wanted size, so even a very small size is
// no problem.
std::string imageBytes(int tag, std::size_t size = 16391) {
    std::string bytes = std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7) + std::string(16384, '\0');
    bytes[7] = static_cast<char>(tag);
    bytes.resize(size, '\0');
    return bytes;
}

// The format must take exactly one int. The buffer holds 15 characters and the closing zero;
// snprintf cuts anything longer.
std::string numbered(const char* format, int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, i);
    return buf;
}

// The order of the members matters: con is built on fe, so fe has to be declared before it and
// outlives it.
struct CatalogFixture : ::testing::Test {
    TempDir dir;
    HeadlessFrontEnd fe;
    Console con{fe};
    Settings settings;
    Catalog catalog;

    void SetUp() override { con.softKeyF9 = "@\r"; }

    // Maps M01.MAP ... (or with the given format) of image size.
    void writeMaps(int count, const char* format = "M%02d.MAP") {
        for (int i = 1; i <= count; ++i) dir.write(numbered(format, i), imageBytes(i));
    }
    // Only the first catalog.count entries are taken, in list order, so a comparison checks the
    // sorting as well as the names.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        out.reserve(static_cast<std::size_t>(catalog.count));
        for (int i = 0; i < catalog.count; ++i)
            out.push_back(catalog.entries[static_cast<std::size_t>(i)].name);
        return out;
    }
    // Entries are counted from 1 here, like the selection on the screen, while the array starts at
    // 0.
    std::string description(int entry) const {
        return catalog.entries[static_cast<std::size_t>(entry - 1)].description;
    }
};

// The blank row is 79 characters wide, so comparisons with it leave column 80 out.
const std::string kBlankRow(79, ' ');

TEST_F(CatalogFixture, AListingReadsTheFolderOnce) {
    // Movies with frames and descriptions, in mixed case, and maps beside them.
    for (int i = 1; i <= 5; ++i) {
        // Films 2 and 4 get lower-case base names, film 3 a lower-case .mov and film 4 a
        // lower-case .des, so listing and matching both have to ignore case.
        const std::string base = numbered(i % 2 == 0 ? "film%d" : "FILM%d", i);
        dir.write(base + (i == 3 ? ".mov" : ".MOV"), imageBytes(i));
        // The frames are of image size too, so only their extension keeps them out of the list.
        for (int k = 1; k <= 20; ++k) dir.write(base + "." + std::to_string(k), imageBytes(k));
        dir.write(base + (i == 4 ? ".des" : ".DES"), "Film " + std::to_string(i) + "\r\n\x1a");
    }
    writeMaps(3);
    for (CatalogKind kind : {CatalogKind::Movie, CatalogKind::Map}) {
        // The counter runs on across calls, so only the difference belongs to this scan. It must
        // be 1 although the folder holds 113 files: five movies of 22 files each and three maps.
        const long before = folderReadings();
        scanCatalog(catalog, kind, settings);
        EXPECT_EQ(folderReadings() - before, 1);
    }
    scanCatalog(catalog, CatalogKind::Movie, settings);
    // Names come back in capitals and in order, without any of the frames.
    EXPECT_EQ(names(), (std::vector<std::string>{"FILM1", "FILM2", "FILM3", "FILM4", "FILM5"}));
    EXPECT_EQ(description(4).substr(0, 6), "Film 4");
    EXPECT_EQ(description(5).substr(0, 6), "Film 5");
}

TEST_F(CatalogFixture, FifteenMapsPageByFourteen) {
    writeMaps(15);
    scanCatalog(catalog, CatalogKind::Map, settings);
    ASSERT_EQ(catalog.count, 15);
    // Starting at 13 puts both the last row of page one and the first row of page two within two
    // presses of Down.
    int selection = 13;
    const int normal = makeAttr(14, 4), reversed = makeAttr(4, 14);
    // Keys and checks are only queued here. They run in this order once chooseFromCatalog below
    // starts reading keys, each check seeing the screen as the keys before it left it.
    fe.key(key::Down);  // 14: still the first page
    fe.check([&](const Console& c) {
        EXPECT_EQ(rowText(c, 5).substr(3, 52),
                  "MAP NAME                             MAP DESCRIPTION");
        EXPECT_EQ(rowText(c, 6).substr(3, 75),
                  std::string(8, '-') + std::string(7, ' ') + std::string(60, '-'));
        // Entry k of the first page is on row 6 + k, so the fourteen entries fill rows 7 to 20.
        for (int k = 1; k <= 14; ++k)
            EXPECT_EQ(rowText(c, 6 + k).substr(3, 3), numbered("M%02d", k)) << "row " << 6 + k;
        // Selection 14 is on row 20. attrAt counts columns from 1, so column 4 is the same place
        // as substr index 3.
        EXPECT_EQ(attrAt(c, 20, 4), reversed);
        EXPECT_EQ(attrAt(c, 20, 78), reversed);  // the bar covers the 60 columns
        EXPECT_EQ(attrAt(c, 19, 4), normal);
        // Drawing the list must not leave its own colours set on the console.
        EXPECT_EQ(c.fg, 7);
        EXPECT_EQ(c.bg, 0);
    });
    fe.key(key::Down);  // 15: the second page
    fe.check([&](const Console& c) {
        // Entry 15 is the first of the second page, so it goes back to row 7.
        EXPECT_EQ(rowText(c, 7).substr(0, 21), "   M15" + std::string(15, ' '));
        EXPECT_EQ(attrAt(c, 7, 4), reversed);
        // These rows held M02 to M14 on the first page, so turning the page has to wipe them.
        for (int row = 8; row <= 20; ++row) {
            EXPECT_EQ(rowText(c, row).substr(0, 79), kBlankRow) << "row " << row;
            EXPECT_EQ(attrAt(c, row, 1), normal);
        }
    });
    fe.key(key::Esc);
    EXPECT_EQ(chooseFromCatalog(con, settings, catalog, CatalogKind::Map, selection),
              CatalogChoice::Leave);
    // The selection is handed back through the reference even when the user leaves: 13 and two
    // presses of Down give 15.
    EXPECT_EQ(selection, 15);
}

TEST_F(CatalogFixture, SelectionKeysClampToTheList) {
    writeMaps(12);
    scanCatalog(catalog, CatalogKind::Map, settings);
    struct Case {
        const char* what;
        int start;
        std::vector<KeyEvent> keys;
        CatalogChoice choice;
        int selection;
    };
    // Twelve maps fit on one page, so these cases test the limits 1 and 12 and not the page
    // change. F10 and Esc also report the selection reached, as with Down from 9, which gives 10.
    const Case cases[] = {
        {"PgDn from 10", 10, {key::PgDn, key::Enter}, CatalogChoice::Chosen, 12},
        {"PgUp from 3", 3, {key::PgUp, key::Enter}, CatalogChoice::Chosen, 1},
        {"End", 5, {key::End, key::Enter}, CatalogChoice::Chosen, 12},
        {"Home", 5, {key::Home, key::Enter}, CatalogChoice::Chosen, 1},
        {"Up on 1", 1, {key::Up, key::Enter}, CatalogChoice::Chosen, 1},
        {"Down on last", 12, {key::Down, key::Enter}, CatalogChoice::Chosen, 12},
        {"Down, Up", 4, {key::Down, key::Down, key::Up, key::Enter}, CatalogChoice::Chosen, 5},
        {"letters, digits, Tab, F1",
         6,
         {key::chr('a'), key::chr('7'), key::Tab, key::F1, key::Enter},
         CatalogChoice::Chosen,
         6},
        {"F9 chooses", 8, {key::F9}, CatalogChoice::Chosen, 8},
        {"F10", 9, {key::Down, key::F10}, CatalogChoice::ChangeDirectory, 10},
        {"Esc", 2, {key::Esc}, CatalogChoice::Leave, 2},
    };
    for (const Case& c : cases) {
        // The whole script is queued before the call. A key left unread would go to the next case,
        // which is why scriptDone is checked after each one.
        for (KeyEvent k : c.keys) fe.key(k);
        int selection = c.start;
        EXPECT_EQ(chooseFromCatalog(con, settings, catalog, CatalogKind::Map, selection), c.choice)
            << c.what;
        EXPECT_EQ(selection, c.selection) << c.what;
        EXPECT_TRUE(fe.scriptDone()) << c.what;
    }
}

TEST_F(CatalogFixture, OnlyFilesOfImageSizeAreListed) {
    dir.write("A.MAP", imageBytes(1));
    // One byte short here and one byte over in C.MAP: the size must match exactly.
    dir.write("B.MAP", imageBytes(2, 16390));
    dir.write("C.MAP", imageBytes(3, 16392));
    dir.write("D.MAP", imageBytes(4));
    dir.write("E.MAP", "");
    dir.write("F.MOV", imageBytes(5));
    // A directory with a map's extension must not be listed.
    std::filesystem::create_directory(dir / "G.MAP");
    // Files being written whole go by temporary names no list shows.
    dir.write(".tarvel~H.MAP.a1B2c3", imageBytes(6));
    // Both temporary files have the full image size, so the size test alone would let them in.
    dir.write(".tarvel~H.MOV.d4E5f6", imageBytes(7));
    scanCatalog(catalog, CatalogKind::Map, settings);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "D"}));
    // A map without a description gets 60 spaces, not an empty string.
    EXPECT_EQ(description(1), std::string(60, ' '));
    scanCatalog(catalog, CatalogKind::Movie, settings);
    EXPECT_EQ(names(), (std::vector<std::string>{"F"}));
}

TEST_F(CatalogFixture, DescriptionsMatchByNameWhateverTheCase) {
    std::filesystem::create_directory(dir / "Maps");
    // The folder is named Maps on disk, so the path has to be matched without regard to case as
    // well.
    settings.mapPath = "MAPS\\";
    dir.write("Maps/a.Map", imageBytes(1));
    dir.write("Maps/A.mov", imageBytes(2));
    dir.write("Maps/Long.map", imageBytes(3));
    dir.write("Maps/Bare.MAP", imageBytes(4));
    dir.write("Maps/A.des", "shared by the map and the movie\r\nsecond line\r\n\x1A");
    // Ten characters more than the 60 a description may have, so the end has to be cut off.
    dir.write("Maps/LONG.DES", std::string(70, 'x') + "\r\n\x1A");
    // A description without a picture must not make an entry of its own.
    dir.write("Maps/orphan.DES", "no map of this name\r\n\x1A");
    scanCatalog(catalog, CatalogKind::Map, settings);
    ASSERT_EQ(names(), (std::vector<std::string>{"A", "BARE", "LONG"}));
    std::string shared = "shared by the map and the movie";
    // Only the first line of the file is kept. Its 31 characters are padded with 29 spaces to 60.
    EXPECT_EQ(description(1), shared + std::string(60 - shared.size(), ' '));
    EXPECT_EQ(description(2), std::string(60, ' '));
    EXPECT_EQ(description(3), std::string(60, 'x'));
    // The movies are read from the same folder, and A.des serves them too.
    scanCatalog(catalog, CatalogKind::Movie, settings);
    ASSERT_EQ(names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(description(1).substr(0, shared.size()), shared);

    // A directory with maps and no description file at all.
    std::filesystem::create_directory(dir / "PLAIN");
    dir.write("PLAIN/A.MAP", imageBytes(1));
    settings.mapPath = "plain\\";
    scanCatalog(catalog, CatalogKind::Map, settings);
    ASSERT_EQ(catalog.count, 1);
    EXPECT_EQ(description(1), std::string(60, ' '));
}

TEST_F(CatalogFixture, MissingDirectoryGivesAnEmptyCatalog) {
    writeMaps(3);
    scanCatalog(catalog, CatalogKind::Map, settings);
    // The catalog has to be filled first, otherwise the zero below would not show that a failed
    // scan drops the old entries.
    ASSERT_EQ(catalog.count, 3);
    settings.mapPath = "NOSUCH\\";
    scanCatalog(catalog, CatalogKind::Map, settings);
    EXPECT_EQ(catalog.count, 0);
}

TEST_F(CatalogFixture, MoreThanAHundredFilesKeepTheFirstAndSaySo) {
    writeMaps(101, "M%03d.MAP");
    scanCatalog(catalog, CatalogKind::Map, settings);
    // The limit is 100 entries; M101 is the one left out, as M100 is still the last entry.
    ASSERT_EQ(catalog.count, 100);
    EXPECT_TRUE(catalog.leftOut);
    EXPECT_EQ(catalog.entries[99].name, "M100");
    drawCatalogPage(con, settings, catalog, CatalogKind::Map, 100);
    EXPECT_NE(rowText(con, 21).find("further files were left out"), std::string::npos);
    // Seven full pages hold 7 * 14 = 98 entries, so the page with entry 100 starts at 99.
    EXPECT_EQ(rowText(con, 7).substr(3, 4), "M099");  // page 8: entries 99 and 100
    EXPECT_EQ(rowText(con, 8).substr(3, 4), "M100");
    EXPECT_EQ(rowText(con, 9), std::string(80, ' '));

    // The hundred-and-first file of the wrong size leaves the catalog complete.
    dir.write("M101.MAP", imageBytes(101, 100));
    // M101.MAP is now 100 bytes long and no longer counts as a map, so the same catalog has to
    // clear its leftOut mark on this scan.
    scanCatalog(catalog, CatalogKind::Map, settings);
    EXPECT_EQ(catalog.count, 100);
    EXPECT_FALSE(catalog.leftOut);
    // The page drawn before put its notice on row 21, so the screen is set up again and a blank
    // row there shows that none was drawn this time.
    textMode(con);
    drawCatalogPage(con, settings, catalog, CatalogKind::Map, 1);
    EXPECT_EQ(rowText(con, 21), std::string(80, ' '));
}

TEST_F(CatalogFixture, WaitForKeyTakesOneKey) {
    // Two keys are queued. The wait may take only F3, so that x is still there for the next poll.
    fe.key(key::F3).keys("x");
    waitForKey(con);
    EXPECT_EQ(pollKey(con), key::chr('x'));
}

}  // namespace
}  // namespace tarvel
