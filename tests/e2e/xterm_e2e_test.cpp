// The real binary in xterm on Xvfb: a retrieved map shown as sixels equals
// the exported picture, the main menu shows the program's colours (also with
// TERM=xterm), the C locale gets lines and only ASCII, and the user's palette
// stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "tests/e2e/xterm_session.h"
#include "tests/support/seeded_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

struct Rgb3 {
    int r, g, b;
};
// The PC colours the default settings give the main menu.
constexpr Rgb3 kBrightWhite{255, 255, 255}, kLightGrey{170, 170, 170}, kRed{170, 0, 0},
    kYellow{255, 255, 85}, kLightBlue{85, 85, 255};

std::string missingTool() {
    for (const char* tool : {"Xvfb", "xterm", "xdotool", "import", "convert"})
        if (!haveCommand(tool)) return tool;
    return {};
}

// The picture the screen must equal: the export of `map` with the page's rows
// doubled (640 x 400), each pixel repeated `scale` times.
RgbImage exportedPicture(const fs::path& dir, const std::string& map, int scale) {
    fs::path png = dir / "export.png", ppm = dir / "export.ppm";
    runCommand("'" + std::string(TARVEL_BINARY_DIR) + "/tools/tarvel-export' png '" +
               (dir / map).string() + "' --pixel-double --settings '" +
               (dir / "TARVELII.DAT").string() + "' -o '" + png.string() + "' && convert '" +
               png.string() + "' -depth 8 '" + ppm.string() + "'");
    return scaledUp(readPpm(ppm), scale);
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};
// The smallest box around every pixel that is not black.
Box litBox(const RgbImage& img) {
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t* p = img.at(x, y);
            if (p[0] > 8 || p[1] > 8 || p[2] > 8) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    return x1 < 0 ? Box{} : Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Pixels of the screenshot that differ from `picture` where its lit parts
// line up (-1 when they are not the same size). Sixel colours go in whole
// percents, so 170 comes back as 171: a difference of 2 is the same colour.
long differenceFromPicture(const RgbImage& shot, const RgbImage& picture) {
    Box s = litBox(shot), p = litBox(picture);
    if (s.width != p.width || s.height != p.height || s.width == 0) return -1;
    RgbImage part = cropped(shot, s.x - p.x, s.y - p.y, picture.width, picture.height);
    return differingPixels(part, picture, 2);
}

bool near(const std::uint8_t* p, Rgb3 c, int tolerance) {
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance &&
           std::abs(p[2] - c.b) <= tolerance;
}

// Every pixel of the character cell (1-based) is in `fg` or `bg`, and both occur.
bool cellShows(const RgbImage& img, int row, int col, Rgb3 fg, Rgb3 bg, int tolerance) {
    if (img.width < col * kCellWidth || img.height < row * kCellHeight) return false;
    bool sawFg = false, sawBg = false;
    for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y)
        for (int x = (col - 1) * kCellWidth; x < col * kCellWidth; ++x) {
            const std::uint8_t* p = img.at(x, y);
            bool f = near(p, fg, tolerance), b = near(p, bg, tolerance);
            if (!f && !b) return false;
            sawFg |= f;
            sawBg |= b;
        }
    return sawFg && sawBg;
}

// The title ("V" of the maker), a menu item ("F" of F2) and the footer ("F"
// of F7) in the default header, text and footer colours.
bool menuInProgramColours(const RgbImage& img, int tolerance) {
    return cellShows(img, 2, 3, kBrightWhite, kLightGrey, tolerance) &&
           cellShows(img, 9, 25, kYellow, kRed, tolerance) &&
           cellShows(img, 25, 1, kLightGrey, kLightBlue, tolerance);
}

// The cell (1-based) shows a line across ('-') or down ('|') through it, in
// a colour other than its background; ' ' for neither.
char lineIn(const RgbImage& img, int row, int col) {
    if (img.width < col * kCellWidth || img.height < row * kCellHeight) return ' ';
    const int x0 = (col - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
    const std::uint8_t* bg = img.at(x0, y0);  // a corner of the cell
    auto lit = [&](int x, int y) {
        return !near(img.at(x0 + x, y0 + y), {bg[0], bg[1], bg[2]}, 24);
    };
    int fullRows = 0, emptyRows = 0, fullCols = 0, emptyCols = 0;
    for (int y = 0; y < kCellHeight; ++y) {
        int n = 0;
        for (int x = 0; x < kCellWidth; ++x) n += lit(x, y);
        fullRows += n == kCellWidth;
        emptyRows += n == 0;
    }
    for (int x = 0; x < kCellWidth; ++x) {
        int n = 0;
        for (int y = 0; y < kCellHeight; ++y) n += lit(x, y);
        fullCols += n == kCellHeight;
        emptyCols += n == 0;
    }
    if (fullRows >= 1 && fullRows <= 4 && emptyRows + fullRows == kCellHeight) return '-';
    if (fullCols >= 1 && fullCols <= 4 && emptyCols + fullCols == kCellWidth) return '|';
    return ' ';
}

// The main menu's frame (rows 1-3) drawn as lines: across its top and down
// its sides.
bool frameDrawnAsLines(const RgbImage& img) {
    for (int col = 2; col <= 79; ++col)
        if (lineIn(img, 1, col) != '-' || lineIn(img, 3, col) != '-') return false;
    return lineIn(img, 2, 1) == '|' && lineIn(img, 2, 80) == '|';
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The characters written while the line-drawing set was chosen (from ESC ( 0
// to ESC ( B), control sequences and strings left out, repeats written out.
std::string inLineDrawingSet(const std::string& bytes) {
    std::string out;
    bool lines = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b') {
            if (lines && bytes[i] > ' ' && bytes[i] < 0x7F) out += bytes[i];
            continue;
        }
        if (++i >= bytes.size()) break;
        char kind = bytes[i];
        if (kind == '(' && i + 1 < bytes.size()) {
            lines = bytes[++i] == '0';
        } else if (kind == '[') {  // to the final byte; "CSI n b" repeats the last character
            std::size_t start = i + 1;
            while (i + 1 < bytes.size() && (bytes[++i] < 0x40 || bytes[i] > 0x7E)) {
            }
            if (bytes[i] == 'b' && lines && !out.empty())
                out.append(static_cast<std::size_t>(std::atoi(bytes.c_str() + start)), out.back());
        } else if (kind == ']' || kind == 'P' || kind == '_') {  // to BEL or ESC backslash
            while (++i < bytes.size() && bytes[i] != '\a' &&
                   !(bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '\\')) {
            }
            if (i < bytes.size() && bytes[i] == '\x1b') ++i;
        }
    }
    return out;
}

// Makes the map "e2emap" from the main menu and goes back to the menu.
void makeMap(XtermSession& xterm, const fs::path& dir) {
    xterm.key("F1");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    xterm.key("Tab Tab Tab");
    xterm.type("e2emap");
    xterm.key("F10");
    for (int i = 0; i < 600 && !fs::exists(dir / "E2EMAP.MAP"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(dir / "E2EMAP.MAP"));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    xterm.key("x");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    xterm.key("Escape");
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

// A virtual X server for each test, which is skipped without the tools.
class Xterm : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string tool = missingTool(); !tool.empty())
            GTEST_SKIP() << tool << " is not installed (make deps installs it)";
        display_.emplace();
        ASSERT_TRUE(display_->up()) << "Xvfb did not start";
    }
    const VirtualDisplay& display() const { return *display_; }

  private:
    std::optional<VirtualDisplay> display_;
};

TEST_F(Xterm, RetrievedSixelMapEqualsTheExport) {
    const SeededDir seeded;
    const fs::path& dir = seeded.path();
    auto retrieve = [&](XtermSession& xterm) {
        xterm.key("F2");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        xterm.key("Return");
    };
    {
        XtermSession xterm(display(), dir, {.sixel = true});
        ASSERT_TRUE(xterm.ready()) << "no xterm window of 10 x 20 pixel cells";
        xterm.waitFor([](const RgbImage& img) { return menuInProgramColours(img, 12); });
        makeMap(xterm, dir);
        retrieve(xterm);
        RgbImage picture = exportedPicture(dir, "E2EMAP.MAP", 1);
        ASSERT_FALSE(picture.empty());
        RgbImage shot = xterm.waitFor(
            [&](const RgbImage& img) { return differenceFromPicture(img, picture) == 0; });
        EXPECT_EQ(differenceFromPicture(shot, picture), 0) << "80 x 25";
    }
    // 160 x 50 is 1600 x 980 pixels for the picture: twice 640 x 400 fits,
    // but xterm shows no sixel picture over 1000 x 1000 unless told.
    for (auto [resources, scale] :
         {std::pair{std::vector<std::string>{}, 1},
          std::pair{std::vector<std::string>{"XTerm*maxGraphicSize: 2000x2000"}, 2}}) {
        XtermSession xterm(display(), dir,
                           {.cols = 160, .rows = 50, .sixel = true, .resources = resources});
        ASSERT_TRUE(xterm.ready()) << "no xterm window of 10 x 20 pixel cells";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        retrieve(xterm);
        RgbImage picture = exportedPicture(dir, "E2EMAP.MAP", scale);
        RgbImage shot = xterm.waitFor(
            [&](const RgbImage& img) { return differenceFromPicture(img, picture) == 0; });
        EXPECT_EQ(differenceFromPicture(shot, picture), 0) << "160 x 50, scale " << scale;
    }
}

TEST_F(Xterm, MainMenuShowsTheProgramsColoursAlsoAfterTheShell) {
    const SeededDir seeded;
    const fs::path& dir = seeded.path();
    // `key` opens the shell, which leaves a file behind and exits; the menu
    // is then shown again.
    auto throughTheShell = [&](XtermSession& xterm, const std::string& key,
                               const std::string& mark) {
        xterm.key(key);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        xterm.type("touch " + mark + "; exit");
        xterm.key("Return");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_TRUE(fs::exists(dir / mark)) << key;
    };
    // The nearest of xterm's fixed 256 colours are within 10 of the PC colours.
    auto near256 = [](const RgbImage& img) { return menuInProgramColours(img, 12); };
    {
        XtermSession xterm(display(), dir, {});
        ASSERT_TRUE(xterm.ready()) << "no xterm window of 10 x 20 pixel cells";
        EXPECT_TRUE(near256(xterm.waitFor(near256))) << "at start";
        throughTheShell(xterm, "F6", "shell-ran");
        EXPECT_TRUE(near256(xterm.waitFor(near256))) << "after F6 and exit";
    }
    {
        // Alt as an Esc prefix, as most terminals send it: Alt+6 is F6.
        XtermSession xterm(display(), dir,
                           {.term = "xterm-direct", .resources = {"XTerm*metaSendsEscape: true"}});
        ASSERT_TRUE(xterm.ready()) << "no xterm window of 10 x 20 pixel cells";
        auto exact = [](const RgbImage& img) { return menuInProgramColours(img, 0); };
        EXPECT_TRUE(exact(xterm.waitFor(exact))) << "TERM=xterm-direct";
        throughTheShell(xterm, "alt+6", "alt-six-ran");
        EXPECT_TRUE(exact(xterm.waitFor(exact))) << "TERM=xterm-direct, after Alt+6 and exit";
    }
}

// The main menu with its frame's lines, Set Defaults after a map as before
// it, no byte above 0x7F written and the line-drawing set used, in `locale`.
void checkNarrowLocale(const VirtualDisplay& display, const std::string& locale,
                       const std::vector<std::string>& env) {
    SCOPED_TRACE(locale);
    const SeededDir seeded;
    const fs::path& dir = seeded.path();
    const fs::path log = dir / "xterm.log";
    {
        XtermSession xterm(display, dir, {.locale = locale, .env = env, .log = log});
        ASSERT_TRUE(xterm.ready()) << "no xterm window of 10 x 20 pixel cells";
        auto menu = [](const RgbImage& img) {
            return menuInProgramColours(img, 12) && frameDrawnAsLines(img);
        };
        EXPECT_TRUE(menu(xterm.waitFor(menu))) << "the main menu";
        // Set Defaults after a map shows nothing of the map: the same as
        // before it.
        xterm.key("F5");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        RgbImage defaults = xterm.screenshot();
        xterm.key("Escape");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        makeMap(xterm, dir);
        xterm.key("F5");
        auto same = [&](const RgbImage& img) { return differingPixels(img, defaults, 0) == 0; };
        EXPECT_TRUE(same(xterm.waitFor(same, 5))) << "Set Defaults after a map";
        xterm.key("Escape");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        xterm.key("F7");
        EXPECT_TRUE(xterm.ended(10));
    }
    const std::string bytes = fileText(log);
    ASSERT_GT(bytes.size(), 1000u) << "xterm wrote no log";
    EXPECT_TRUE(std::none_of(bytes.begin(), bytes.end(),
                             [](char c) { return static_cast<unsigned char>(c) > 0x7F; }));
    // The frames' lines and corners in the line-drawing set (ESC ( 0).
    const std::string drawn = inLineDrawingSet(bytes);
    EXPECT_GE(std::count(drawn.begin(), drawn.end(), 'q'), 2 * 78) << drawn;
    for (char corner : {'l', 'k', 'm', 'j'}) EXPECT_NE(drawn.find(corner), std::string::npos);
}

TEST_F(Xterm, LocaleCGetsLinesFromTheLineDrawingSetAndOnlyAscii) {
    checkNarrowLocale(display(), "C", {});
}

TEST_F(Xterm, Latin1LocaleGetsLinesFromTheLineDrawingSetToo) {
    // The locale made for the test, where nothing needs root.
    const TempDir locales(TempDir::Stay);
    const std::string made = runCommand("localedef -i en_US -f ISO-8859-1 '" +
                                        (locales.path() / "en_US.ISO-8859-1").string() +
                                        "' >/dev/null 2>&1 && echo made");
    if (made != "made\n") GTEST_SKIP() << "localedef cannot make en_US.ISO-8859-1";
    checkNarrowLocale(display(), "en_US.ISO-8859-1", {"LOCPATH=" + locales.path().string()});
}

TEST_F(Xterm, TermXtermGetsTheProgramsColoursFromWhatXtermSays) {
    const SeededDir seeded;
    XtermSession xterm(display(), seeded.path(), {.term = "xterm"});
    ASSERT_TRUE(xterm.ready()) << "no xterm window of 10 x 20 pixel cells";
    auto inColours = [](const RgbImage& img) { return menuInProgramColours(img, 12); };
    EXPECT_TRUE(inColours(xterm.waitFor(inColours))) << "TERM=xterm (8 colours in its entry)";
}

TEST_F(Xterm, ThePaletteSetBeforeTheStartIsThereAfterTheShellAndTheEnd) {
    const SeededDir seeded;
    const fs::path& dir = seeded.path();
    // Asks xterm for palette entry 1 and keeps its answer.
    {
        std::ofstream script(dir / "query.sh");
        script << "stty raw -echo\n"
                  "printf '\\033]4;1;?\\033\\\\'\n"
                  "timeout --foreground 1 cat > \"reply-$1\"\n"
                  "stty sane\n";
    }
    const std::string set = "printf '\\033]4;1;rgb:12/34/56\\033\\\\'";
    {
        XtermSession xterm(display(), dir,
                           {.before = set + "; sh query.sh start", .after = "sh query.sh end"});
        ASSERT_TRUE(xterm.ready()) << "no xterm window of 10 x 20 pixel cells";
        auto menu = [](const RgbImage& img) { return menuInProgramColours(img, 12); };
        EXPECT_TRUE(menu(xterm.waitFor(menu)));
        xterm.key("F6");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        xterm.type("sh query.sh shell; exit");
        xterm.key("Return");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_TRUE(menu(xterm.waitFor(menu))) << "after the shell";
        xterm.key("F7");
        EXPECT_TRUE(xterm.ended(10));
    }
    for (const char* when : {"start", "shell", "end"})
        EXPECT_NE(fileText(dir / (std::string("reply-") + when)).find("rgb:1212/3434/5656"),
                  std::string::npos)
            << when << ": " << fileText(dir / (std::string("reply-") + when));
}

TEST_F(Xterm, AltOneFromADefaultXtermOpensMakeATarvel) {
    const SeededDir seeded;
    // xterm as it comes (8-bit Alt, TERM=xterm): the screen a key brings,
    // from the main menu.
    auto screenAfter = [&](const std::string& key, RgbImage& menu) {
        XtermSession xterm(display(), seeded.path(), {.term = "xterm"});
        if (!xterm.ready()) return RgbImage{};
        auto drawn = [](const RgbImage& img) {  // more than one colour on the screen
            if (img.empty()) return false;
            for (std::size_t i = 3; i < img.rgb.size(); ++i)
                if (img.rgb[i] != img.rgb[i % 3]) return true;
            return false;
        };
        xterm.waitFor(drawn);
        // Past the start-up wait for the terminal's answers.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        menu = xterm.screenshot();
        xterm.key(key);
        return xterm.waitFor([&](const RgbImage& img) { return differingPixels(img, menu, 0) > 0; },
                             5);
    };
    RgbImage menuBefore, menuBeforeF1;
    const RgbImage viaAlt = screenAfter("alt+1", menuBefore);
    const RgbImage viaF1 = screenAfter("F1", menuBeforeF1);
    ASSERT_FALSE(viaF1.empty()) << "no xterm window of 10 x 20 pixel cells";
    ASSERT_GT(differingPixels(viaF1, menuBeforeF1, 0), 0) << "F1 did not leave the main menu";
    EXPECT_EQ(differingPixels(viaAlt, viaF1, 0), 0) << "Alt+1 did not open what F1 opens";
}

}  // namespace
}  // namespace tarvel
