// The real binary in a window on Xvfb: the menu's colours, keys through
// xdotool, a retrieved map against its export, a tone through SDL's disk audio
// driver, and closing the window while a movie is saved.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>

#include "tests/support/seeded_dir.h"
#include "tests/window/window_session.h"

namespace tarvel {
namespace {

constexpr std::uint32_t colour(int pc) {
    return packed(kPcColours[static_cast<std::size_t>(pc)]);
}

struct WindowTest : ::testing::Test {
    XvfbDisplay display;
    std::optional<SeededDir> seeded;
    fs::path folder;
    void SetUp() override {
        if (!display.running()) GTEST_SKIP() << "Xvfb could not start a display";
        folder = seeded.emplace().path();
    }
    static bool showing(WindowSession& w, const std::string& text) {
        return waitUntil([&] { return shows(w.pixels(), text); });
    }
};

// A PNG file as 0xRRGGBB pixels.
Pixels readPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Pixels out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < out.rgb.size(); ++i)
        out.rgb[i] = static_cast<std::uint32_t>(bytes[i * 3]) << 16 | bytes[i * 3 + 1] << 8 |
                     bytes[i * 3 + 2];
    return out;
}

// Where no window is to be had: a message on standard error and status 1.
TEST(WindowChoice, NoDisplayOrTerminalIsAPlainError) {
    const std::string tarvel = "'" + std::string(TARVEL_BINARY_DIR) + "/app/tarvel'";
    const SeededDir seeded;
    const fs::path& folder = seeded.path();
    struct Case {
        std::string env, args, says;
    };
    // SDL2 unloadable (a broken file in its place) or not SDL2 at all.
    const fs::path broken = folder / "broken", other = folder / "other";
    fs::create_directories(broken);
    fs::create_directories(other);
    std::ofstream(broken / "libSDL2-2.0.so.0") << "not a library\n";
    fs::copy_file(ZLIB_LIBRARY_FILE, other / "libSDL2-2.0.so.0");
    const Case cases[] = {
        {"", "--window", "cannot open a window: no display"},
        {"LD_LIBRARY_PATH=" + broken.string(), "--window",
         "cannot open a window: libSDL2-2.0.so.0 not found"},
        {"LD_LIBRARY_PATH=" + other.string(), "--window",
         "cannot open a window: libSDL2-2.0.so.0 has no SDL_"},
        {"", "", "standard input is not a terminal"},
        {"DISPLAY=:99 TARVEL_FRONTEND=terminal", "", "standard input is not a terminal"},
    };
    for (const Case& c : cases) {
        std::string out = shellOutput("cd '" + folder.string() +
                                      "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                      c.env + " timeout 20 " + tarvel + " " + c.args +
                                      " </dev/null 2>&1 >/dev/null; echo \"status $?\"");
        EXPECT_NE(out.find(c.says), std::string::npos) << c.env << " " << c.args << ": " << out;
        EXPECT_NE(out.find("status 1"), std::string::npos) << c.env << " " << c.args << ": " << out;
    }
}

TEST_F(WindowTest, MenuInTheProgramsColoursAndFont) {
    // No option: with a display and no terminal the window is the default.
    WindowSession w(display, folder, {}, {});
    ASSERT_TRUE(w.findWindow()) << fileBytes(folder / "window.log");
    EXPECT_EQ(w.width(), 640);
    EXPECT_EQ(w.height(), 480);
    ASSERT_TRUE(showing(w, "MAIN MENU"));
    Pixels p = w.pixels();
    EXPECT_EQ(rowOf(p, 2).substr(1, 78),
              " Velmorantworks                   MAIN MENU                         Tarvel II ");
    // Header white on light grey, the chosen item red on yellow, the others
    // yellow on red, the footer rule light grey on light blue.
    struct Expect {
        int row, col;
        char ch;
        int fg, bg;
    };
    for (Expect e : {Expect{2, 36, 'M', 15, 7}, Expect{7, 25, 'F', 4, 14},
                     Expect{9, 25, 'F', 14, 4}, Expect{21, 30, 'E', 14, 4}}) {
        ReadCell c = readCell(p, e.row, e.col);
        EXPECT_EQ(c.ch, e.ch) << e.row << "," << e.col;
        EXPECT_EQ(c.fg, colour(e.fg)) << e.row << "," << e.col;
        EXPECT_EQ(c.bg, colour(e.bg)) << e.row << "," << e.col;
    }
    EXPECT_EQ(p.at(10, firstPictureRow(23 * 8, 480)), colour(9));  // the rule's background
    EXPECT_EQ(rowOf(p, 25).substr(0, 17), "F7 - exit program");
    // Down moves the highlight; F7 ends the program.
    w.key("Down");
    EXPECT_TRUE(waitUntil([&] { return readCell(w.pixels(), 9, 25).bg == colour(14); }));
    w.key("F7");
    EXPECT_EQ(w.exitStatus(), 0);
}

TEST_F(WindowTest, KeysMakeAMapAndRetrieveShowsItAsTheExport) {
    WindowSession w(display, folder);
    ASSERT_TRUE(w.findWindow()) << fileBytes(folder / "window.log");
    ASSERT_TRUE(showing(w, "MAIN MENU"));
    w.key("F1");
    ASSERT_TRUE(showing(w, "MAKE A TARVEL"));
    // Date, Time, Flux, then the name.
    w.key("Tab Tab Tab");
    // A held key repeats: the name field fills with it.
    w.hold("x", 1.5);
    ASSERT_TRUE(showing(w, "XXXXXXXX"));
    w.key("Home Delete");  // the field emptied
    w.type("winmap");
    ASSERT_TRUE(showing(w, "WINMAP"));  // typed keys are upper-cased
    w.key("F10");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(folder / "WINMAP.MAP"); }, 60));
    Pixels made;
    ASSERT_TRUE(waitUntil([&] {
        made = w.pixels();
        return !shows(made, "MAKE A TARVEL") && !shows(made, "MAIN MENU");
    }));
    w.key("x");
    ASSERT_TRUE(showing(w, "MAKE A TARVEL"));
    w.key("Escape");
    ASSERT_TRUE(showing(w, "MAIN MENU"));

    // The export of the map as the window shows it: 4:3, or with --doubled-rows
    // as --pixel-double makes it.
    auto exported = [&](const std::string& option, const std::string& png) {
        EXPECT_EQ(std::system(("'" + std::string(TARVEL_BINARY_DIR) +
                               "/tools/tarvel-export' png '" + (folder / "WINMAP.MAP").string() +
                               "' --settings '" + (folder / "TARVELII.DAT").string() + "' " +
                               option + " -o '" + (folder / png).string() + "'")
                                  .c_str()),
                  0);
        return readPng(folder / png);
    };
    Pixels expected = exported("", "winmap.png");
    ASSERT_EQ(expected.height, kFourThreeHeight);

    w.key("F2");
    ASSERT_TRUE(showing(w, "WINMAP"));
    w.key("Return");
    Pixels shown;
    EXPECT_TRUE(waitUntil([&] { return (shown = w.pixels()) == expected; }))
        << "the window differs from the export";
    w.key("Escape");
    EXPECT_TRUE(waitUntil([&] { return w.pixels() != expected; }));
    w.close();
    EXPECT_EQ(w.exitStatus(), 0);

    Pixels doubled = exported("--pixel-double", "winmap-640x400.png");
    ASSERT_EQ(doubled.height, 400);
    WindowSession d(display, folder, {}, {"--window", "--doubled-rows"});
    ASSERT_TRUE(d.findWindow()) << fileBytes(folder / "window.log");
    ASSERT_EQ(d.height(), 400);
    ASSERT_TRUE(showing(d, "MAIN MENU"));
    d.key("F2");
    ASSERT_TRUE(showing(d, "WINMAP"));
    d.key("Return");
    EXPECT_TRUE(waitUntil([&] { return d.pixels() == doubled; }))
        << "the doubled-rows window differs from the --pixel-double export";
}

// $TERMINAL first, then x-terminal-emulator; a notice names both when neither starts.
TEST_F(WindowTest, TheShellRunsInATerminalEmulatorOrANoticeSaysThereIsNone) {
    // A stand-in terminal emulator: it notes where it runs, then ends on its own.
    const fs::path emulator = folder / "emulator.sh";
    {
        std::ofstream out(emulator);
        out << "#!/bin/sh\nsleep 1\npwd > '" << (folder / "ran-in").string() << "'\n";
    }
    fs::permissions(emulator, fs::perms::owner_all);
    {
        WindowSession w(display, folder, {{"TERMINAL", emulator.string()}});
        ASSERT_TRUE(w.findWindow()) << fileBytes(folder / "window.log");
        ASSERT_TRUE(showing(w, "MAIN MENU"));
        w.key("F6");
        ASSERT_TRUE(waitUntil([&] { return !shows(w.pixels(), "MAIN MENU"); }));
        ASSERT_TRUE(waitUntil([&] { return fs::exists(folder / "ran-in"); }));
        std::string ranIn = fileBytes(folder / "ran-in");
        if (!ranIn.empty()) ranIn.pop_back();  // the line end
        EXPECT_EQ(fs::canonical(ranIn), fs::canonical(folder));
        EXPECT_TRUE(showing(w, "MAIN MENU"));
        w.key("F7");
        EXPECT_EQ(w.exitStatus(), 0);
    }
    // A TERMINAL that cannot start: x-terminal-emulator (a stand-in on PATH) runs the shell.
    const fs::path bin = folder / "bin";
    fs::create_directory(bin);
    {
        std::ofstream out(bin / "x-terminal-emulator");
        out << "#!/bin/sh\necho \"$*\" > '" << (folder / "ran-with").string() << "'\n";
    }
    fs::permissions(bin / "x-terminal-emulator", fs::perms::owner_all);
    const std::string missing = (folder / "no-such-emulator").string();
    {
        WindowSession w(display, folder,
                        {{"TERMINAL", missing}, {"PATH", bin.string()}, {"SHELL", "/bin/sh"}});
        ASSERT_TRUE(w.findWindow()) << fileBytes(folder / "window.log");
        ASSERT_TRUE(showing(w, "MAIN MENU"));
        w.key("F6");
        ASSERT_TRUE(waitUntil([&] { return fs::exists(folder / "ran-with"); }));
        EXPECT_EQ(fileBytes(folder / "ran-with"), "-e /bin/sh\n");
        EXPECT_TRUE(showing(w, "MAIN MENU"));
        w.key("F7");
        EXPECT_EQ(w.exitStatus(), 0);
    }
    // Neither starts: the notice names both and what to do.
    fs::remove(bin / "x-terminal-emulator");
    WindowSession w(display, folder, {{"TERMINAL", missing}, {"PATH", bin.string()}});
    ASSERT_TRUE(w.findWindow()) << fileBytes(folder / "window.log");
    ASSERT_TRUE(showing(w, "MAIN MENU"));
    w.key("F6");
    ASSERT_TRUE(showing(w, "No terminal emulator could be started"));
    EXPECT_TRUE(showing(w, "TERMINAL " + missing.substr(0, 60)));
    EXPECT_TRUE(showing(w, "x-terminal-emulator: No such file or directory"));
    EXPECT_TRUE(showing(w, "Set TERMINAL to a terminal emulator, or install x-terminal-emulator."));
    w.key("space");
    EXPECT_TRUE(showing(w, "MAIN MENU"));
    w.key("F7");
    EXPECT_EQ(w.exitStatus(), 0);
}

// Length and frequency of the one sound in 16-bit mono samples.
struct Heard {
    double seconds = 0, hertz = 0;
};
Heard measure(const std::string& bytes, int rate) {
    std::vector<std::int16_t> s(bytes.size() / 2);
    if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * 2);
    std::size_t first = 0, last = 0;
    bool any = false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) {
            if (!any) first = i;
            last = i;
            any = true;
        }
    Heard h;
    if (!any) return h;
    h.seconds = static_cast<double>(last - first + 1) / rate;
    // Rising edges from the first to the last: whole periods between them.
    std::vector<std::size_t> rises;
    for (std::size_t i = first + 1; i <= last; ++i)
        if (s[i - 1] < 0 && s[i] > 0) rises.push_back(i);
    if (rises.size() >= 2)
        h.hertz = static_cast<double>(rises.size() - 1) * rate /
                  static_cast<double>(rises.back() - rises.front());
    return h;
}

TEST_F(WindowTest, TheMessageLinesToneThroughDiskAudio) {
    fs::path sound = folder / "sound.raw";
    WindowSession w(display, folder,
                    {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound.string()}});
    ASSERT_TRUE(w.findWindow()) << fileBytes(folder / "window.log");
    ASSERT_TRUE(showing(w, "MAIN MENU"));
    w.key("F1");
    ASSERT_TRUE(showing(w, "MAKE A TARVEL"));
    // A date that is no date, refused by F10: the message line and its tone.
    w.type("13-45");
    w.key("F10");
    ASSERT_TRUE(waitUntil([&] { return measure(fileBytes(sound), 44100).seconds > 0; }));
    // The tone is over once the file grows past it with silence.
    ASSERT_TRUE(waitUntil([&] {
        std::string now = fileBytes(sound);
        Heard h = measure(now, 44100);
        return now.size() / 2 > static_cast<std::size_t>((h.seconds + 0.3) * 44100);
    }));
    Heard h = measure(fileBytes(sound), 44100);
    EXPECT_NEAR(h.hertz, 800, 8);
    EXPECT_NEAR(h.seconds, 10 / 18.2, 0.010);
}

TEST_F(WindowTest, WithoutASoundDeviceTheToneIsSilentAndSaysNothing) {
    // ALSA with a configuration of no devices: it fails, and complains on stderr.
    std::ofstream(folder / "no-devices.conf").flush();
    WindowSession w(
        display, folder,
        {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", (folder / "no-devices.conf").string()}});
    ASSERT_TRUE(w.findWindow()) << fileBytes(folder / "window.log");
    ASSERT_TRUE(showing(w, "MAIN MENU"));
    w.key("F1");
    ASSERT_TRUE(showing(w, "MAKE A TARVEL"));
    w.type("13-45");
    w.key("F10");  // the message line and its tone, then the form again
    ASSERT_TRUE(showing(w, "Invalid date"));
    ASSERT_TRUE(waitUntil([&] { return !shows(w.pixels(), "Invalid date"); }));
    w.key("Escape");
    ASSERT_TRUE(showing(w, "MAIN MENU"));
    w.key("F7");
    EXPECT_EQ(w.exitStatus(), 0);
    EXPECT_EQ(fileBytes(folder / "window.log"), "");
}

// The hidden files of a save in progress.
int stagedFiles(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += e.path().filename().string().starts_with(".tarvel~");
    return n;
}

TEST_F(WindowTest, ClosingTheWindowDuringAMovieSaveLeavesItWhole) {
    {
        WindowSession w(display, folder);
        ASSERT_TRUE(w.findWindow()) << fileBytes(folder / "window.log");
        ASSERT_TRUE(showing(w, "MAIN MENU"));
        w.key("F3");
        ASSERT_TRUE(showing(w, "MAKE A TARVELON"));
        // Flux 65 to 999 in steps of 1: STORM.MOV and 934 more frames.
        w.key("Next Next");
        w.type("65");
        w.key("Tab");
        w.type("999");
        w.key("Tab");
        w.type("1");
        w.key("Tab Tab Tab");
        w.type("storm");
        w.key("F10");
        // Closed while frames are staged, long before the last.
        ASSERT_TRUE(waitUntil([&] { return stagedFiles(folder) >= 2; }));
        w.close();
        EXPECT_EQ(w.exitStatus(), 0);
    }
    // Either no movie, or all of it: never a part.
    std::vector<int> frames;
    for (int k = 1; k < 1000; ++k)
        if (fs::exists(folder / ("STORM." + std::to_string(k)))) {
            frames.push_back(k);
            EXPECT_EQ(fs::file_size(folder / ("STORM." + std::to_string(k))), 16391u);
        }
    if (fs::exists(folder / "STORM.MOV")) {
        EXPECT_EQ(fs::file_size(folder / "STORM.MOV"), 16391u);
        EXPECT_EQ(frames.size(), 934u);
        EXPECT_EQ(frames.back(), 934);
    } else {
        EXPECT_TRUE(frames.empty());
    }
    // The next start drops what was staged.
    WindowSession again(display, folder);
    ASSERT_TRUE(again.findWindow());
    ASSERT_TRUE(showing(again, "MAIN MENU"));
    EXPECT_EQ(stagedFiles(folder), 0);
    again.key("F7");
    EXPECT_EQ(again.exitStatus(), 0);
}

}  // namespace
}  // namespace tarvel
