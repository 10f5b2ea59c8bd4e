// The settings file: its text, save and load round trips, the bytes on disk,
// and the failures that must leave the file as it was.
#include "settings/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/error.h"
#include "files/file_services.h"
#include "settings/scrambler.h"
#include "tests/support/temp_dir.h"
#include "tests/support/immutable.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// Checks the settings code from both sides: what saveSettings puts on the disk and what
// loadSettings makes of given bytes. Neither takes a path, so tests that touch the disk enter a
// TempDir and work on TARVELII.DAT in the current directory. Contents are built as lines, joined
// with CR LF, usually closed with byte 0x1a, and passed through xorWithFileKey; XOR undoes itself,
// so the same helper scrambles and unscrambles. The failure tests then compare the file, the
// folder or the caller's Settings with their state before the call.
constexpr std::string_view kName = "TARVELII.DAT";

// XOR with the key written out from its definition; settings files are
// shorter than one block, so byte i takes key byte i mod 12.
std::string xorWithFileKey(std::string bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::size_t k = i % kName.size();
        // The constant is indexed by k, not i, so it starts over with each pass of the name: byte
        // 13 takes kName[1] and kScrambleConstant[1 % size].
        bytes[i] = static_cast<char>(bytes[i] ^ kName[k] ^
                                     kScrambleConstant[k % kScrambleConstant.size()]);
    }
    return bytes;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The result has one more element than the text has line ends, so a text from joinLines alone ends
// in an empty element.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));  // what follows the last line end
    return lines;
}

// The ten colour numbers are all different, so two swapped colours show up. The fractions of the
// float fields are exact in binary, and mflux has more digits than a float can hold.
Settings sampleSettings() {
    Settings s;
    s.messageSeconds = 3;
    s.displayMode = 2;
    s.mflux = 123.4567890123456;
    s.timeZone = "PST";
    s.utcOffset = -8;
    s.location = "Salem, OR, USA";
    s.latitude = 42.5f;
    s.longitude = -71.25f;
    s.cutoff1 = 7.5f;
    s.cutoff2 = 14;
    s.cutoff3 = 0.25f;
    s.solarFlux = 150;
    s.beepWhenDone = "N";
    s.chartKind = "FOT";
    s.frameSeconds = 0.5f;
    s.mapBackground = 3;
    s.mapPalette = 1;
    s.mapPath = "C:\\MAPS\\";
    s.dataColours = {1, 2};
    s.promptColours = {3, 4};
    s.textColours = {5, 6};
    s.headerColours = {8, 10};
    s.footerColours = {11, 13};
    return s;
}

// Floats are compared exactly, since a round trip must not lose a digit. A field added to Settings
// needs a line here, or its loss goes unnoticed.
void expectSameSettings(const Settings& a, const Settings& b) {
    EXPECT_EQ(a.messageSeconds, b.messageSeconds);
    EXPECT_EQ(a.displayMode, b.displayMode);
    EXPECT_EQ(a.mflux, b.mflux);
    EXPECT_EQ(a.timeZone, b.timeZone);
    EXPECT_EQ(a.utcOffset, b.utcOffset);
    EXPECT_EQ(a.location, b.location);
    EXPECT_EQ(a.latitude, b.latitude);
    EXPECT_EQ(a.longitude, b.longitude);
    EXPECT_EQ(a.cutoff1, b.cutoff1);
    EXPECT_EQ(a.cutoff2, b.cutoff2);
    EXPECT_EQ(a.cutoff3, b.cutoff3);
    EXPECT_EQ(a.solarFlux, b.solarFlux);
    EXPECT_EQ(a.beepWhenDone, b.beepWhenDone);
    EXPECT_EQ(a.chartKind, b.chartKind);
    EXPECT_EQ(a.frameSeconds, b.frameSeconds);
    EXPECT_EQ(a.mapBackground, b.mapBackground);
    EXPECT_EQ(a.mapPalette, b.mapPalette);
    EXPECT_EQ(a.mapPath, b.mapPath);
    // Pointers to members let one loop compare both colours of each pair.
    const ColourPair Settings::*pairs[] = {&Settings::dataColours, &Settings::promptColours,
                                           &Settings::textColours, &Settings::headerColours,
                                           &Settings::footerColours};
    for (auto pair : pairs) {
        EXPECT_EQ((a.*pair).fg, (b.*pair).fg);
        EXPECT_EQ((a.*pair).bg, (b.*pair).bg);
    }
}

// A number that is not negative has a space where the sign would be, and an empty string gives an
// empty line. The third line is 9.001 in single precision widened to double, hence its extra
// digits.
TEST(SettingsFileText, StartValuesGiveTheseLines) {
    const std::vector<std::string> lines = {" 0",  " 1",  " 9.00100040435791",
                                            "",    " 0",  "",
                                            " 0",  " 0",  " 0",
                                            " 0",  " 0",  " 0",
                                            "",    "",    " 2",
                                            " 0",  " 0",  "",
                                            " 12", " 2",  " 7",
                                            " 0",  " 14", " 4",
                                            " 15", " 7",  " 7",
                                            " 9"};
    EXPECT_EQ(settingsFileText(Settings{}), joinLines(lines) + "\x1a");
}

TEST(SaveSettings, WritesTheScrambledLinesAndLoadGivesEveryFieldBack) {
    TempDir dir;
    const Settings saved = sampleSettings();
    ASSERT_TRUE(saveSettings(saved));

    const std::string onDisk = dir.read("TARVELII.DAT");
    const std::string text = xorWithFileKey(onDisk);
    // If the XOR changed nothing, the next check would also pass for a file saved as plain text.
    EXPECT_NE(onDisk, text);
    EXPECT_EQ(text, settingsFileText(saved));
    ASSERT_EQ(text.back(), '\x1a');
    std::vector<std::string> lines = splitLines(text);
    ASSERT_EQ(lines.size(), 29u);  // 28 lines and the end-of-file byte after them
    EXPECT_EQ(lines[28], "\x1a");
    EXPECT_EQ(lines[2], " 123.4567890123456");
    EXPECT_EQ(lines[4], "-8");
    EXPECT_EQ(lines[5], "Salem, OR, USA");
    EXPECT_EQ(lines[6], " 42.5");
    EXPECT_EQ(lines[7], "-71.25");
    // A fraction below one is written without the 0 before its point.
    EXPECT_EQ(lines[10], " .25");
    EXPECT_EQ(lines[17], "C:\\MAPS\\");

    Settings loaded;
    loadSettings(loaded);
    expectSameSettings(loaded, saved);
    EXPECT_EQ(dir.read("TARVELII.DAT"), onDisk);  // still scrambled, untouched

    // The start value of mflux keeps its double digits too.
    Settings plain;
    ASSERT_TRUE(saveSettings(plain));
    // Starts from the sample values, so a field that the load skipped would still show one of
    // them.
    Settings back = saved;
    loadSettings(back);
    // The saved text 9.00100040435791 is about 1.6e-16 away from the float's value, less than half
    // the step between doubles of this size (8.9e-16), so reading it gives the same double back.
    EXPECT_EQ(back.mflux, static_cast<double>(9.001f));
    expectSameSettings(back, plain);
}

TEST(SaveSettings, ReplacesAFileOfTheNameInAnotherCase) {
    TempDir dir;
    dir.write("tarvelii.dat", "old");
    ASSERT_TRUE(saveSettings(sampleSettings()));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // One entry under the old spelling shows that the save found the lower-case file and did not
    // put a second one beside it.
    EXPECT_EQ(names, std::vector<std::string>{"tarvelii.dat"});
    Settings loaded;
    loadSettings(loaded);
    expectSameSettings(loaded, sampleSettings());
}

TEST(LoadSettings, ReadsNumbersByTheirLeadingTextAndIgnoresExtraLines) {
    TempDir dir;
    // "  3 seconds" gives 3, " 1.5E2" gives 150 and "59.9x" gives 59.9; "abc", "" and "-" do not
    // begin with a number and give 0. Elements 29 and 30 lie past the 28 lines that are read.
    std::vector<std::string> lines = {
        "  3 seconds", "2",      " 1.5E2", "CET", "+1",         "Oslo, Norway",
        "59.9x",       "-10.75", "abc",    "",    "-",          " 21",
        "Y",           "HPF",    " .5",    " 1",  " 0",         "D:\\TARVEL\\MAPS\\",
        " 15",         " 1",     " 2",     " 3",  " 4",         " 5",
        " 6",          " 7",     " 8",     " 9",  "extra line", "and another"};
    dir.write("TARVELII.DAT", xorWithFileKey(joinLines(lines) + "\x1a"));
    Settings s;
    loadSettings(s);
    EXPECT_EQ(s.messageSeconds, 3.0f);
    EXPECT_EQ(s.displayMode, 2.0f);
    EXPECT_EQ(s.mflux, 150.0);
    EXPECT_EQ(s.timeZone, "CET");
    EXPECT_EQ(s.utcOffset, 1.0f);
    EXPECT_EQ(s.location, "Oslo, Norway");
    EXPECT_EQ(s.latitude, 59.9f);
    EXPECT_EQ(s.longitude, -10.75f);
    EXPECT_EQ(s.cutoff1, 0.0f);
    EXPECT_EQ(s.cutoff2, 0.0f);
    EXPECT_EQ(s.cutoff3, 0.0f);
    EXPECT_EQ(s.solarFlux, 21.0f);
    EXPECT_EQ(s.beepWhenDone, "Y");
    EXPECT_EQ(s.chartKind, "HPF");
    EXPECT_EQ(s.frameSeconds, 0.5f);
    EXPECT_EQ(s.mapPath, "D:\\TARVEL\\MAPS\\");
    EXPECT_EQ(s.dataColours.fg, 15.0f);
    EXPECT_EQ(s.footerColours.bg, 9.0f);
}

TEST(LoadSettings, NumbersAreRoundedToSinglePrecisionExceptMflux) {
    TempDir dir;
    std::vector<std::string> lines(28, " 0");
    lines[2] = " 0.1";
    lines[6] = " 0.1";
    dir.write("TARVELII.DAT", xorWithFileKey(joinLines(lines) + "\x1a"));
    Settings s;
    loadSettings(s);
    EXPECT_EQ(s.mflux, 0.1);
    EXPECT_EQ(s.latitude, 0.1f);
    // 0.1 in single precision widens to about 0.1000000015, so a latitude kept in double precision
    // would fail here.
    EXPECT_NE(static_cast<double>(s.latitude), 0.1);
}

TEST(LoadSettings, AMissingFileRaises53) {
    TempDir dir;
    Settings s = sampleSettings();
    // Caught by hand rather than with EXPECT_THROW, because the number and the site of the error
    // are checked too.
    try {
        loadSettings(s);
        FAIL() << "no error raised";
    } catch (const TarvelError& e) {
        EXPECT_EQ(e.number, 53);
        EXPECT_EQ(e.site, site::SettingsOpen);
    }
    // The caller's values must survive the failed load. They are the sample values, so a reset to
    // the start values would be noticed.
    expectSameSettings(s, sampleSettings());
    // The attempt to open the file must not create it.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(LoadSettings, AShortFileRaises62AndStaysAsItWas) {
    TempDir dir;
    // No line at all, a stop part way, and one line short of the 28 needed.
    for (int count : {0, 10, 27}) {
        std::vector<std::string> lines(static_cast<std::size_t>(count), " 5");
        const std::string onDisk = xorWithFileKey(joinLines(lines) + "\x1a");
        dir.write("TARVELII.DAT", onDisk);
        Settings s = sampleSettings();
        try {
            loadSettings(s);
            // ADD_FAILURE does not leave the test, so the remaining counts still run.
            ADD_FAILURE() << count << " lines: no error raised";
        } catch (const TarvelError& e) {
            EXPECT_EQ(e.number, 62) << count;
            EXPECT_EQ(e.site, site::SettingsRead) << count;
        }
        EXPECT_EQ(dir.read("TARVELII.DAT"), onDisk) << count;
        // With 27 lines nearly every field could have been read, yet s is unchanged: a load sets
        // all the fields or none.
        expectSameSettings(s, sampleSettings());
    }
}

TEST(LoadSettings, TheEndOfFileByteEndsTheText) {
    TempDir dir;
    std::vector<std::string> lines(28, " 4");
    // Each line is " 4" and CR LF, four characters. Cutting four drops the last line; cutting two
    // drops only its line end.
    std::string text = joinLines(lines);
    // 27 lines, the end-of-file byte, then a 28th line that must not count.
    std::string cut = text.substr(0, text.size() - 4) + "\x1a" + " 4\r\n";
    dir.write("TARVELII.DAT", xorWithFileKey(cut));
    Settings s;
    EXPECT_THROW(loadSettings(s), TarvelError);

    // A last line without its line end still counts.
    dir.write("TARVELII.DAT", xorWithFileKey(text.substr(0, text.size() - 2)));
    loadSettings(s);
    EXPECT_EQ(s.footerColours.bg, 4.0f);
}

// A folder that takes no new file: the settings file is written in place; a
// file that cannot be written either stays as it was.
TEST(SaveSettings, AFolderTakingNoNewFileIsWrittenInPlace) {
    TempDir dir;
    // The file has to exist before the folder is locked, since a locked folder leaves only an
    // existing file to write to.
    ASSERT_TRUE(saveSettings(Settings{}));
    const std::string before = dir.read("TARVELII.DAT");
    const fs::path file = dir.path() / "TARVELII.DAT";
    // Permissions do not bind the superuser; the immutable flag does.
    const bool root = ::geteuid() == 0;
    {
        // Declared in this block so that the flag is cleared before TempDir removes the folder at
        // the end of the test.
        std::optional<Immutable> folderFlag;
        if (root) {
            folderFlag.emplace(dir.path());
            if (!folderFlag->isSet())
                GTEST_SKIP() << "the file system cannot make a directory immutable";
        } else {
            // Without write permission the folder takes no new entry, but the file inside keeps
            // its own mode and can still be written.
            fs::permissions(dir.path(), fs::perms(0555));
        }
        EXPECT_TRUE(saveSettings(sampleSettings()));
        {
            // Now the file refuses as well, so both ways of saving are closed and the save has to
            // report false. This inner block ends first, which unlocks the file before the folder.
            std::optional<Immutable> fileFlag;
            if (root)
                fileFlag.emplace(file);
            else
                fs::permissions(file, fs::perms(0444));
            EXPECT_FALSE(saveSettings(Settings{}));
            if (!root) fs::permissions(file, fs::perms(0644));
        }
        if (!root) fs::permissions(dir.path(), fs::perms(0755));
    }
    EXPECT_NE(dir.read("TARVELII.DAT"), before);
    // A single entry means that no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
    // The sample values come from the save in place; reading them back shows that the refused save
    // after it did not cut or change the file.
    Settings loaded;
    loadSettings(loaded);
    expectSameSettings(loaded, sampleSettings());
}

// A settings file that is a symbolic link: its target is replaced and the link
// stays.
TEST(SaveSettings, ASymbolicLinkIsFollowed) {
    TempDir dir;
    fs::create_directory("keep");
    // The link dangles at first: keep/real.dat does not exist until the save makes it.
    fs::create_symlink("keep/real.dat", "TARVELII.DAT");
    ASSERT_TRUE(saveSettings(sampleSettings()));
    EXPECT_TRUE(fs::is_symlink("TARVELII.DAT"));
    Settings loaded;
    loadSettings(loaded);
    expectSameSettings(loaded, sampleSettings());
    // Only the target is in its folder, with no temporary file left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator("keep"), fs::directory_iterator{}), 1);
}

// The start removes the temporary files a killed save or run left, in the
// working folder and in mapPath, and nothing else.
TEST(LoadSettings, RemovesStaleTemporaryFilesOfOurs) {
    TempDir dir;
    Settings s = sampleSettings();
    // The path is in DOS form while the folder made below is maps, so the load has to turn the
    // backslash and match the name in another case.
    s.mapPath = "MAPS\\";
    ASSERT_TRUE(saveSettings(s));
    dir.write(".tarvel~TARVELII.DAT.q1W2e3", "left by a kill");
    dir.write("maps/.tarvel~DAY.4.r5T6y7", "left by a kill");
    dir.write("maps/DAY.4", "a frame");
    // A leading dot alone does not make a file ours; the .tarvel~ prefix is missing.
    dir.write(".hidden", "the user's");
    Settings loaded;
    loadSettings(loaded);
    EXPECT_FALSE(fs::exists(".tarvel~TARVELII.DAT.q1W2e3"));
    EXPECT_FALSE(fs::exists("maps/.tarvel~DAY.4.r5T6y7"));
    EXPECT_EQ(dir.read("maps/DAY.4"), "a frame");
    EXPECT_EQ(dir.read(".hidden"), "the user's");
}

// Damaged numbers: beyond single precision they read as 0 (nothing infinite
// enters), large finite ones are kept as they are for the screens to handle.
TEST(LoadSettings, NumbersBeyondSinglePrecisionReadAsZero) {
    struct Case {
        int line;  // 1-based line of the file
        const char* text;
        float Settings::*field;
        float want;
    };
    // Single precision ends near 3.4E+38, so 3.5E+38 is just too large and reads as 0, while 1E+20
    // and -3E+09 fit and are kept. 1D+400 is beyond even double precision, which ends near
    // 1.8E+308.
    const Case cases[] = {
        {7, "1E+39", &Settings::latitude, 0},
        {7, "-1E+39", &Settings::latitude, 0},
        {16, "1E+20", &Settings::mapBackground, 1e20f},
        {17, "-3E+09", &Settings::mapPalette, -3e9f},
        {16, "1D+400", &Settings::mapBackground, 0},
        {2, "3.5E+38", &Settings::displayMode, 0},
    };
    // The sample settings file with its line `line` (1-based) replaced, loaded.
    auto loadedWith = [](int line, const char* text) {
        TempDir dir;
        std::vector<std::string> lines = splitLines(settingsFileText(sampleSettings()));
        // splitLines returns this byte as a 29th element. Left in, it would get a line end from
        // joinLines and a second such byte after it.
        lines.pop_back();  // the end-of-file byte
        lines[static_cast<std::size_t>(line - 1)] = text;
        dir.write("TARVELII.DAT", xorWithFileKey(joinLines(lines) + "\x1a"));
        Settings s;
        loadSettings(s);
        return s;
    };
    for (const Case& c : cases) {
        Settings s = loadedWith(c.line, c.text);
        EXPECT_EQ(s.*c.field, c.want) << c.text;
        EXPECT_TRUE(std::isfinite(s.*c.field)) << c.text;
    }
    // A colour line (19: the data foreground) far beyond any colour is kept as
    // read; the screens' whole numbers saturate.
    Settings s = loadedWith(19, "1E+10");
    // 1E+10 is more than a 32-bit int can hold but well within single precision, so the load
    // neither clips it nor turns it into 0.
    EXPECT_EQ(s.dataColours.fg, 1e10f);
}

TEST(SaveSettings, AFullDiskLeavesTheOldFile) {
    // A file size limit makes writes fail part way, as a full disk does.
    TempDir dir;
    ASSERT_TRUE(saveSettings(sampleSettings()));
    const std::string before = dir.read("TARVELII.DAT");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that saveSettings can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // The 28 line ends alone take 56 bytes, so no settings text fits in 40. Only the soft limit is
    // lowered, which lets the process raise it again afterwards.
    tiny.rlim_cur = 40;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The result is kept and checked only after the limit is lifted, since the test's own output
    // could be going to a file under the same limit.
    bool saved = saveSettings(Settings{});
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    // Writing over the old file directly would have left it cut short at the limit.
    EXPECT_EQ(dir.read("TARVELII.DAT"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(SaveSettings, ADirectoryInTheWayFailsWithoutHarm) {
    TempDir dir;
    // A file cannot be renamed over a directory, so the save fails at its target and must clear
    // away whatever it made on the way.
    fs::create_directory(dir.path() / "TARVELII.DAT");
    EXPECT_FALSE(saveSettings(sampleSettings()));
    EXPECT_TRUE(fs::is_directory(dir.path() / "TARVELII.DAT"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(InstallationFile, LoadsWithFirstRunValues) {
    TempDir dir;
    // load reads from the current directory, so the installed file is copied there, which also
    // keeps the test off the source tree.
    fs::copy_file(fs::path(TARVEL_SOURCE_DIR) / "install" / "TARVELII.DAT",
                  dir.path() / "TARVELII.DAT");
    Settings s;
    loadSettings(s);
    EXPECT_EQ(s.location, "Boston, MA");
    EXPECT_EQ(s.timeZone, "EST");
    EXPECT_EQ(s.utcOffset, -5.0f);
    // The f suffix matters: the field is a float, and 42.4 as a double would not compare equal to
    // it.
    EXPECT_EQ(s.latitude, 42.4f);
    // Boston lies west of Greenwich, so in this file west longitudes are positive although
    // utcOffset is negative there.
    EXPECT_EQ(s.longitude, 71.1f);
    EXPECT_LT(s.cutoff1, s.cutoff2);
    EXPECT_LT(s.cutoff2, s.cutoff3);
    EXPECT_EQ(s.solarFlux, 150.0f);
    EXPECT_EQ(s.chartKind, "MUF");
    EXPECT_EQ(s.beepWhenDone, "Y");
    EXPECT_EQ(s.mapPath, "");
    // Compared with a fresh Settings rather than with literals, so these checks follow a change of
    // the start values.
    Settings start;
    EXPECT_EQ(s.mflux, start.mflux);
    EXPECT_EQ(s.headerColours.fg, start.headerColours.fg);
    EXPECT_EQ(s.footerColours.bg, start.footerColours.bg);
}

}  // namespace
}  // namespace tarvel
