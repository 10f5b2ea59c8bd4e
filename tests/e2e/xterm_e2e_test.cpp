// The real binary in xterm on Xvfb: a retrieved map shown as sixels equals
// the exported picture, and the main menu shows the program's colours.
#include <gtest/gtest.h>

#include <filesystem>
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
        xterm.key("F1");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        xterm.key("Tab Tab Tab");
        xterm.type("e2emap");
        xterm.key("F10");
        for (int i = 0; i < 600 && !fs::exists(dir / "E2EMAP.MAP"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fs::exists(dir / "E2EMAP.MAP"));
        xterm.key("x");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        xterm.key("Escape");
        std::this_thread::sleep_for(std::chrono::seconds(1));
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
