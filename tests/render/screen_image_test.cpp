// Screen image files: the bytes written, loading back, partial loads by
// offset and length, files that are not images, and arbitrary bytes.
#include "render/screen_image.h"

#include <gtest/gtest.h>

#include <random>

#include "console/error.h"
#include "frontends/headless/headless.h"
#include "tests/render/render_testing.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

using testing::writeFile;

void fillPattern(Console& con, unsigned seed) {
    std::mt19937 rng(seed);
    for (auto& b : con.graphics) b = static_cast<std::uint8_t>(rng());
}

// One type byte is followed by three words, low byte first, seven bytes in all. An offset of 8192
// (0x2000) becomes 00 20. Each word has to stay below 65536, because only its low 16 bits reach
// the header.
std::string headerBytes(unsigned type, unsigned segment, unsigned offset, unsigned length) {
    std::string h;
    h += static_cast<char>(type);
    for (unsigned w : {segment, offset, length}) {
        h += static_cast<char>(w & 0xFF);
        h += static_cast<char>(w >> 8);
    }
    return h;
}

TEST(ScreenImage, SavedFileHoldsHeaderAndEveryPageByte) {
    TempDir dir;
    HeadlessFrontEnd fe;
    Console con(fe);
    graphicsMode(con, 1);
    fillPattern(con, 7);  // includes the 192 bytes after each bank's last line
    auto page = con.graphics;
    ASSERT_TRUE(saveScreenImage(con, "PIC.MAP"));
    // Saving must only read the page.
    EXPECT_EQ(con.graphics, page);
    std::string file = fileBytes("PIC.MAP");
    // Seven header bytes plus the 16384 bytes of the page.
    ASSERT_EQ(file.size(), 16391u);
    // The explicit count of 7 is needed because the literal holds zero bytes; without it the
    // string would end after the first byte.
    EXPECT_EQ(file.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
    EXPECT_EQ(file, screenImageBytes(con));

    Console other(fe);
    graphicsMode(other, 2);
    // The file was saved as PIC.MAP, so this load also needs a lookup that ignores case.
    ASSERT_EQ(loadScreenImage(other, "pic.map"), LoadOutcome::Loaded);
    EXPECT_EQ(other.graphics, page);
    EXPECT_EQ(other.mode, 2);  // loading never changes the mode
}

TEST(ScreenImage, SavingReplacesAnOlderFileAndFailsWithoutADirectory) {
    TempDir dir;
    HeadlessFrontEnd fe;
    Console con(fe);
    graphicsMode(con, 2);
    // The old file is longer than an image, so any tail left behind by the save would show in the
    // size.
    writeFile("OLD.MAP", std::string(40000, 'x'));
    ASSERT_TRUE(saveScreenImage(con, "OLD.MAP"));
    EXPECT_EQ(fileBytes("OLD.MAP").size(), 16391u);
    EXPECT_FALSE(saveScreenImage(con, "NOWHERE\\NEW.MAP"));
    // A directory already holds this name, so no file can be put there and the save has to report
    // failure.
    std::filesystem::create_directory("A.MAP");
    EXPECT_FALSE(saveScreenImage(con, "A.MAP"));
}

TEST(ScreenImage, OffsetAndLengthChangeOnlyTheirStretch) {
    struct Case {
        unsigned offset, length;
    };
    // The cases take in the start of the second bank (8192), a single byte inside the page, the
    // last byte (16383), an empty stretch that still counts as loaded, and the whole page.
    for (Case c : {Case{0, 8000}, Case{8192, 8000}, Case{100, 1}, Case{16383, 1}, Case{0, 0},
                   Case{0, 16384}}) {
        HeadlessFrontEnd fe;
        Console con(fe);
        graphicsMode(con, 2);
        fillPattern(con, 1);
        auto before = con.graphics;
        std::string data(c.length, '\x5A');
        // Bytes after the stated length are allowed and must not reach the page.
        std::string file = headerBytes(0xFD, 0xB800, c.offset, c.length) + data + "trailing";
        ASSERT_EQ(loadScreenImageBytes(con, file), LoadOutcome::Loaded) << c.offset;
        for (std::size_t i = 0; i < kPageBytes; ++i) {
            // The stretch is half open: offset 100 with length 1 covers byte 100 but not 101.
            bool inStretch = i >= c.offset && i < c.offset + c.length;
            ASSERT_EQ(con.graphics[i], inStretch ? 0x5A : before[i])
                << "offset " << c.offset << " byte " << i;
        }
    }
}

TEST(ScreenImage, ForeignAndShortFilesAreNotImages) {
    // Most of the bad files below are this one with a single thing changed. It is loaded itself at
    // the end, which shows that the change is what gets them refused.
    std::string good = headerBytes(0xFD, 0xB800, 0, 16384) + std::string(16384, '\x11');
    std::string wrongType = good;
    wrongType[0] = '\xFE';
    std::string wrongSegment = good;
    // Index 2 is the high byte of the segment word, so 0xB800 turns into 0xB000.
    wrongSegment[2] = '\xB0';
    // All 16385 data bytes are present, so the file cannot be refused for being short, only for
    // its length.
    std::string tooLong = headerBytes(0xFD, 0xB800, 0, 16385) + std::string(16385, '\x11');
    // The length alone would fit, but 1 + 16384 = 16385 runs one byte past the page.
    std::string pastEnd = headerBytes(0xFD, 0xB800, 1, 16384) + std::string(16384, '\x11');
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"header cut", good.substr(0, 6)},
        {"data cut", good.substr(0, 16390)},
        {"type byte", wrongType},
        {"segment", wrongSegment},
        {"length above the page", tooLong},
        {"offset plus length past the page", pastEnd},
        {"text", std::string("Hello, this is a description line\r\n\x1a")},
    };
    for (const auto& [name, bytes] : cases) {
        HeadlessFrontEnd fe;
        Console con(fe);
        // The pattern differs from the 0x11 data, so a load that copied something before refusing
        // the file would be noticed.
        fillPattern(con, 3);
        auto before = con.graphics;
        EXPECT_EQ(loadScreenImageBytes(con, bytes), LoadOutcome::NotAnImage) << name;
        EXPECT_EQ(con.graphics, before) << name;
    }
    HeadlessFrontEnd fe;
    Console con(fe);
    EXPECT_EQ(loadScreenImageBytes(con, good), LoadOutcome::Loaded);
}

TEST(ScreenImage, MissingFilesAreNotFound) {
    TempDir dir;
    HeadlessFrontEnd fe;
    Console con(fe);
    EXPECT_EQ(loadScreenImage(con, "NONE.MAP"), LoadOutcome::NotFound);
    EXPECT_EQ(loadScreenImage(con, "NODIR\\NONE.MAP"), LoadOutcome::NotFound);
    // A directory with the right name counts as not found, the same as no file at all.
    std::filesystem::create_directory("DIR.MAP");
    EXPECT_EQ(loadScreenImage(con, "DIR.MAP"), LoadOutcome::NotFound);
    // This file exists but ends inside the header, so the outcome is about its content and no
    // longer about finding it.
    writeFile("SHORT.1", std::string("\xFD\x00\xB8", 3));
    EXPECT_EQ(loadScreenImage(con, "SHORT.1"), LoadOutcome::NotAnImage);
}

// Arbitrary bytes, many starting like an image, give one of the outcomes and
// change the page exactly as the header says or not at all.
TEST(ScreenImage, ArbitraryBytesNeverReadPastTheData) {
    std::mt19937 rng(20240615);
    HeadlessFrontEnd fe;
    Console con(fe);
    for (int round = 0; round < 3000; ++round) {
        // About a third of the sizes stay below 16, close to the seven-byte header limit. The rest
        // go up to 16999, on both sides of the full 16391.
        std::size_t size = rng() % 3 == 0 ? rng() % 16 : rng() % 17000;
        std::string bytes(size, '\0');
        for (auto& b : bytes) b = static_cast<char>(rng());
        // Random bytes would almost never form a valid start, so half of the long enough rounds
        // are given one.
        if (size >= 7 && rng() % 2 == 0) {
            bytes[0] = '\xFD';
            bytes[1] = '\x00';
            bytes[2] = '\xB8';
            // Lengths reach 16499 and offsets are either below 64 or up to 16999, so their sum
            // lands on both sides of 16384.
            unsigned length = static_cast<unsigned>(rng() % 16500);
            unsigned offset = static_cast<unsigned>(rng() % (rng() % 2 ? 64 : 17000));
            bytes[3] = static_cast<char>(offset & 0xFF);
            bytes[4] = static_cast<char>(offset >> 8);
            bytes[5] = static_cast<char>(length & 0xFF);
            bytes[6] = static_cast<char>(length >> 8);
        }
        // An exact-size copy on the heap so that a read past it is caught by the sanitizers.
        std::unique_ptr<char[]> exact(new char[size == 0 ? 1 : size]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        fillPattern(con, static_cast<unsigned>(round));
        auto before = con.graphics;
        // The view carries the size itself, so zero bytes in the data do not end it early.
        LoadOutcome got = loadScreenImageBytes(con, std::string_view(exact.get(), size));
        bool image = false;
        std::size_t offset = 0, length = 0;
        // The expected outcome is worked out from the bytes alone, so a round whose random bytes
        // happen to form a valid start is judged correctly too. The size test comes first because
        // the indexing depends on it.
        if (size >= 7 && bytes[0] == '\xFD' && bytes[1] == '\x00' && bytes[2] == '\xB8') {
            // Going through uint8_t keeps bytes of 0x80 and above from turning negative. The bytes
            // 80 01 give 128 + 256 = 384.
            offset = static_cast<std::uint8_t>(bytes[3]) | static_cast<std::uint8_t>(bytes[4]) << 8;
            length = static_cast<std::uint8_t>(bytes[5]) | static_cast<std::uint8_t>(bytes[6]) << 8;
            image = offset + length <= 16384 && size >= 7 + length;
        }
        ASSERT_EQ(got, image ? LoadOutcome::Loaded : LoadOutcome::NotAnImage) << "round " << round;
        for (std::size_t i = 0; i < kPageBytes; ++i) {
            bool inStretch = image && i >= offset && i < offset + length;
            // Page byte offset + k comes from file byte 7 + k: with offset 100, page byte 102 is
            // file byte 9.
            ASSERT_EQ(con.graphics[i],
                      inStretch ? static_cast<std::uint8_t>(bytes[7 + i - offset]) : before[i])
                << "round " << round << " byte " << i;
        }
    }
}

// Every caller raises a failed load through one mapping, at its own site.
TEST(ScreenImage, EachFailedLoadRaisesItsErrorAtTheCallersSite) {
    struct Case {
        LoadOutcome outcome;
        int number;
    };
    const Case cases[] = {{LoadOutcome::NotFound, errors::FileNotFound},
                          {LoadOutcome::NotAnImage, errors::BadFileMode},
                          {LoadOutcome::Unreadable, errors::PathFileAccess}};
    for (const Case& c : cases) {
        try {
            // This call has to throw; the line after it is reached only when it does not.
            raiseLoadError(c.outcome, site::ColourPicture);
            ADD_FAILURE() << "nothing raised for error " << c.number;
        } catch (const TarvelError& e) {
            EXPECT_EQ(e.number, c.number);
            EXPECT_EQ(e.site, site::ColourPicture);
        }
    }
    // A successful load raises nothing, so a caller can pass on its outcome without testing it
    // first.
    EXPECT_NO_THROW(raiseLoadError(LoadOutcome::Loaded, site::WorldPicture));
    EXPECT_EQ(loadErrorNumber(LoadOutcome::Loaded), 0);
}

}  // namespace
}  // namespace tarvel
