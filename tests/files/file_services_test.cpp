// File services: DOS path mapping, case-blind lookup and creation, and the
// directory search with DOS wildcards.
#include "files/file_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// Gives a host path DOS separators, so that the tests can build DOS spellings from the temporary
// directory's real path.
std::string backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string upper(std::string text) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The relative spellings and the empty path must resolve to the temporary directory, although the
// test never passes that directory to findHostPath.
TEST(PathMapping, EveryComponentIsFoundWithoutRegardToCase) {
    TempDir dir;
    dir.write("Maps/Sub/a.Map", "x");
    fs::path wanted = dir.path() / "Maps/Sub/a.Map";

    // The last two spellings are absolute. substr(1) drops the host path's leading slash so that
    // the DOS prefix can replace it: /tmp/d/Maps/Sub/a.Map becomes c:\TMP\D\MAPS\SUB\A.MAP, whose
    // parent directories must be matched without regard to case too. "C:Maps" has no separator
    // after the drive and stays relative.
    for (const std::string& dosPath :
         std::vector<std::string>{"MAPS\\sub\\A.MAP", "maps/SUB/a.map", "C:Maps\\Sub/A.mAP",
                                  "c:\\" + upper(backslashed(wanted.string().substr(1))),
                                  "\\\\" + backslashed(wanted.string().substr(1))}) {
        std::optional<fs::path> host = findHostPath(dosPath);
        ASSERT_TRUE(host.has_value()) << dosPath;
        // Compares the files themselves, not the text of the paths, so the spelling of the
        // returned path does not matter here.
        EXPECT_TRUE(fs::equivalent(*host, wanted)) << dosPath;
    }
    EXPECT_FALSE(findHostPath("MAPS\\NONE\\A.MAP").has_value());
    EXPECT_FALSE(findHostPath("Maps\\Sub\\B.MAP").has_value());
    ASSERT_TRUE(findHostPath("").has_value());
    EXPECT_TRUE(fs::equivalent(*findHostPath(""), dir.path()));
}

// Needs a file system that tells case apart; otherwise the second write would replace the first
// file.
TEST(PathMapping, AnExactNameIsPreferredOverOneInAnotherCase) {
    TempDir dir;
    dir.write("a.map", "lower");
    dir.write("A.MAP", "upper");
    EXPECT_EQ(findHostPath("A.MAP")->filename(), "A.MAP");
    EXPECT_EQ(findHostPath("a.map")->filename(), "a.map");
}

TEST(PathMapping, CreatingReusesTheNameInAnyCase) {
    TempDir dir;
    dir.write("Maps/NAME.des", "old");

    std::optional<fs::path> existing = hostPathForCreate("maps\\name.DES");
    ASSERT_TRUE(existing.has_value());
    EXPECT_TRUE(fs::equivalent(*existing, dir.path() / "Maps/NAME.des"));

    // Only the directory part is matched against the disk; a name that does not exist yet keeps
    // the case it was asked for in.
    std::optional<fs::path> fresh = hostPathForCreate("MAPS\\NEW.DES");
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->filename(), "NEW.DES");
    EXPECT_TRUE(fs::equivalent(fresh->parent_path(), dir.path() / "Maps"));

    // Creation needs an existing parent: the first path lacks one, and the second has a regular
    // file in its place.
    EXPECT_FALSE(hostPathForCreate("NOWHERE\\NEW.DES").has_value());
    EXPECT_FALSE(hostPathForCreate("Maps\\NAME.des\\X").has_value());
}

// A directory of mixed-case names, names that are not 8.3 and directories.
class DirectorySearch : public ::testing::Test {
  protected:
    DirectorySearch() {
        // Each file holds as many bytes as its name has characters, so a size tells which file was
        // matched: a.map is 5 bytes, longname.map 12.
        for (const char* name : {"a.map", "B.Map", "c.MAP", "longname.map", "a.b.map",
                                 "verylongname.map", "ninechars.map", "d.mapx", "e.ma", "noext",
                                 "NOEXT2", "x.des", "dup.map", "DUP.MAP", ".hidden.map"})
            dir.write(name, std::string(std::string_view(name).size(), 'z'));
        // A directory whose own name fits *.MAP, which the listings must leave out but a pattern
        // may still go through.
        dir.write("Sub.Map/Inner.map", "inner");
        fs::create_directory(dir.path() / "Empty");
    }

    // Counts the matches, then reads them into that many blank slots of 12 after the pattern in
    // slot 0.
    std::vector<std::string> listed(const std::string& pattern) {
        int count = countMatches(pattern);
        EXPECT_FALSE(lastCallFailed()) << pattern;
        std::vector<std::string> slots(static_cast<std::size_t>(count) + 1, std::string(12, ' '));
        slots[0] = pattern;
        std::vector<std::string> names;
        // Returns before the read, since readMatchNames reports a failure when nothing matches.
        if (count == 0) return names;
        readMatchNames(slots);
        EXPECT_FALSE(lastCallFailed()) << pattern;
        for (std::size_t i = 1; i < slots.size(); ++i) {
            EXPECT_EQ(slots[i].size(), 12u);
            // Cuts the padding. A full 12-character name such as LONGNAME.MAP has no blank, so
            // find gives npos and substr keeps it whole.
            names.push_back(slots[i].substr(0, slots[i].find(' ')));
        }
        return names;
    }

    TempDir dir;
};

TEST_F(DirectorySearch, WildcardsFollowTheDosFieldRules) {
    using Names = std::vector<std::string>;
    struct Case {
        std::string pattern;
        Names names;
    };
    // Names come back in upper case and sorted, with dup.map and DUP.MAP listed once. Names beyond
    // 8.3 (ninechars.map, d.mapx, a.b.map) never appear. A ? also accepts a missing character, so
    // *.MA? finds E.MA; what follows a * within a field is ignored, as in L*XYZ; and a pattern
    // without a dot finds only names without an extension.
    const Case cases[] = {
        {"*.MAP", {"A.MAP", "B.MAP", "C.MAP", "DUP.MAP", "LONGNAME.MAP"}},
        {"*.map", {"A.MAP", "B.MAP", "C.MAP", "DUP.MAP", "LONGNAME.MAP"}},
        {"?.MAP", {"A.MAP", "B.MAP", "C.MAP"}},
        {"???.MAP", {"A.MAP", "B.MAP", "C.MAP", "DUP.MAP"}},
        {"*.MA?", {"A.MAP", "B.MAP", "C.MAP", "DUP.MAP", "E.MA", "LONGNAME.MAP"}},
        {"L*XYZ.M*", {"LONGNAME.MAP"}},
        {"*", {"NOEXT", "NOEXT2"}},
        {"NOEXT?", {"NOEXT", "NOEXT2"}},
        {"*.*",
         {"A.MAP", "B.MAP", "C.MAP", "DUP.MAP", "E.MA", "LONGNAME.MAP", "NOEXT", "NOEXT2",
          "X.DES"}},
        {"b.map", {"B.MAP"}},
        {"SUB.MAP\\*.MAP", {"INNER.MAP"}},
        {"c:sub.map/*.*", {"INNER.MAP"}},
        {"*.XYZ", {}},
        {"EMPTY\\*.*", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(listed(c.pattern), c.names) << c.pattern;
}

TEST_F(DirectorySearch, NamesArePaddedToTwelve) {
    std::vector<std::string> slots = {"A.MAP", std::string(12, ' ')};
    ASSERT_EQ(countMatches("A.MAP"), 1);
    readMatchNames(slots);
    EXPECT_FALSE(lastCallFailed());
    EXPECT_EQ(slots[1], "A.MAP       ");
}

TEST_F(DirectorySearch, ListingStopsAtAShortSlot) {
    // Three names match, but the second slot is one character short: the name already stored
    // stays, and neither the short slot nor the one after it is touched.
    std::vector<std::string> slots = {"?.MAP", std::string(12, ' '), std::string(11, ' '),
                                      std::string(12, ' ')};
    readMatchNames(slots);
    EXPECT_TRUE(lastCallFailed());
    EXPECT_EQ(slots[1], "A.MAP       ");
    EXPECT_EQ(slots[2], std::string(11, ' '));
    EXPECT_EQ(slots[3], std::string(12, ' '));
}

TEST_F(DirectorySearch, FewerSlotsThanNamesTakeTheFirst) {
    std::vector<std::string> slots = {"*.MAP", std::string(12, ' ')};
    readMatchNames(slots);
    EXPECT_FALSE(lastCallFailed());
    EXPECT_EQ(slots[1], "A.MAP       ");
}

TEST_F(DirectorySearch, BadPatternsAndMissingDirectoriesFail) {
    // An empty pattern, one of 65 characters, a missing directory, and a file used as a directory.
    for (const std::string& pattern : {std::string(), std::string(65, 'A'),
                                       std::string("NODIR\\*.MAP"), std::string("A.MAP\\*.*")}) {
        EXPECT_EQ(countMatches(pattern), 0) << pattern;
        EXPECT_TRUE(lastCallFailed()) << pattern;
        EXPECT_EQ(matchSize(pattern), -1) << pattern;
        std::vector<std::string> slots = {pattern, std::string(12, ' ')};
        readMatchNames(slots);
        EXPECT_TRUE(lastCallFailed()) << pattern;
        EXPECT_EQ(slots[1], std::string(12, ' '));
    }
    // No match in an existing directory is not a failure for the count.
    EXPECT_EQ(countMatches("*.XYZ"), 0);
    // A count of 0 is ambiguous by itself; lastCallFailed separates an empty result from a bad
    // pattern.
    EXPECT_FALSE(lastCallFailed());
    std::vector<std::string> slots = {"*.XYZ", std::string(12, ' ')};
    readMatchNames(slots);
    EXPECT_TRUE(lastCallFailed());
}

TEST_F(DirectorySearch, MatchSizeGivesTheFirstMatch) {
    EXPECT_EQ(matchSize("*.MAP"), 5);  // a.map
    EXPECT_EQ(matchSize("LONGNAME.MAP"), 12);
    // 5 is the length of the contents "inner", not of the name.
    EXPECT_EQ(matchSize("sub.map\\INNER.MAP"), 5);
    EXPECT_FALSE(lastCallFailed());
    EXPECT_EQ(matchSize("SUB.MAP"), -1);  // a directory is no match
    EXPECT_TRUE(lastCallFailed());
}

}  // namespace
}  // namespace tarvel
