// Description files: what is written and what is read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screens/catalog.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

// Writes and reads description files in a temporary directory, checking both the bytes on disk and
// the line read back. A file holds the text, a carriage return and line feed, and a final 0x1A
// byte; reading stops at the first carriage return, 0x1A or end of data. Failure gives false on
// writing and an empty string on reading, so a reader cannot tell a missing file from an empty
// description.
TEST(DescriptionFileTest, WritesOneLineWithLineEndAndEndOfFileByte) {
    TempDir dir;
    ASSERT_TRUE(writeDescriptionFile("STORM.DES", "Big storm"));
    EXPECT_EQ(dir.read("STORM.DES"), "Big storm\r\n\x1A");
    ASSERT_TRUE(writeDescriptionFile("EMPTY.DES", ""));
    EXPECT_EQ(dir.read("EMPTY.DES"), "\r\n\x1A");
    EXPECT_EQ(readDescriptionFile("STORM.DES"), "Big storm");
    EXPECT_EQ(readDescriptionFile("EMPTY.DES"), "");
}

// NAME.des and NAME.DES are one file, in a directory named in any case.
TEST(DescriptionFileTest, NamesAreCaseBlind) {
    TempDir dir;
    std::filesystem::create_directory(dir / "maps");
    ASSERT_TRUE(writeDescriptionFile("MAPS\\A.des", "from the map"));
    // Must find and overwrite the first file although folder and extension differ in case; a
    // second entry would make the count 2.
    ASSERT_TRUE(writeDescriptionFile("maps\\A.DES", "from the movie"));
    int count = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "maps"))
        ++count;
    EXPECT_EQ(count, 1);
    // The file keeps the spelling it was first created with.
    EXPECT_EQ(dir.read("maps/A.des"), "from the movie\r\n\x1A");
    EXPECT_EQ(readDescriptionFile("Maps\\a.Des"), "from the movie");
}

TEST(DescriptionFileTest, ReadsTheFirstLineOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string line;
    };
    const std::string seventy(70, 'x');
    // A line feed alone does not end the line, but a carriage return alone does.
    const Case cases[] = {
        {"two lines", "first\r\nsecond\r\n\x1A", "first"},
        {"no line end", "only", "only"},
        {"no line end, end-of-file byte", "only\x1A", "only"},
        {"carriage return alone", "one\rtwo", "one"},
        {"line feed kept in the line", "one\ntwo\r\n", "one\ntwo"},
        {"nothing at all", "", ""},
        {"long line whole", seventy + "\r\n", seventy},
        {"8-bit text", "\xB0\xB1 caf\x82\r\n", "\xB0\xB1 caf\x82"},
    };
    TempDir dir;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        dir.write("X.DES", tc.bytes);
        EXPECT_EQ(readDescriptionFile("X.DES"), tc.line);
    }
}

TEST(DescriptionFileTest, FailuresAreReportedNotRaised) {
    TempDir dir;
    EXPECT_FALSE(writeDescriptionFile("NODIR\\A.DES", "x"));
    EXPECT_EQ(readDescriptionFile("MISSING.DES"), "");
    // A directory under the file's name makes both writing and reading fail.
    std::filesystem::create_directory(dir / "B.DES");
    EXPECT_FALSE(writeDescriptionFile("B.DES", "x"));
    EXPECT_EQ(readDescriptionFile("B.DES"), "");
    // The failed write must not have created the folder.
    EXPECT_FALSE(dir.exists("NODIR"));
}

}  // namespace
}  // namespace tarvel
