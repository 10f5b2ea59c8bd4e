// tarvel-export through its executable: PNG pictures whose decoded pixels are
// the page as the console decodes it, in both modes and with the colours given
// or taken from a settings file; animated GIFs with one frame per movie file;
// and the failures that must leave no output behind.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/headless/headless.h"
#include "frontends/headless/temp_dir.h"
#include "render/screen_image.h"
#include "settings/settings_file.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

using testing::runTool;
using testing::ToolRun;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The colour graphics adapter's 16 colours.
constexpr std::array<Rgb, 16> kColours = {{{0, 0, 0},
                                           {0, 0, 0xAA},
                                           {0, 0xAA, 0},
                                           {0, 0xAA, 0xAA},
                                           {0xAA, 0, 0},
                                           {0xAA, 0, 0xAA},
                                           {0xAA, 0x55, 0},
                                           {0xAA, 0xAA, 0xAA},
                                           {0x55, 0x55, 0x55},
                                           {0x55, 0x55, 0xFF},
                                           {0x55, 0xFF, 0x55},
                                           {0x55, 0xFF, 0xFF},
                                           {0xFF, 0x55, 0x55},
                                           {0xFF, 0x55, 0xFF},
                                           {0xFF, 0xFF, 0x55},
                                           {0xFF, 0xFF, 0xFF}}};

// The colour a pixel value shows: mode 1 background or palette 0 green, red,
// brown / palette 1 cyan, magenta, light grey; mode 2 black or white.
Rgb shownColour(int mode, int value, int background, int palette) {
    if (mode == 2) return value ? kColours[15] : kColours[0];
    if (value == 0) return kColours[static_cast<std::size_t>(background)];
    static constexpr int kPalettes[2][3] = {{2, 4, 6}, {3, 5, 7}};
    return kColours[static_cast<std::size_t>(kPalettes[palette][value - 1])];
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb at(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) *
                        3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Decoded decodePng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Decoded d;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return d;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    return d;
}

// Every picture pixel against the page loaded into a console and read back
// with pixelAt; `sx` and `sy` are the picture pixels per page pixel.
void expectPictureShowsPage(const Decoded& d, const std::string& imageBytes, int mode,
                            int background, int palette, int sx, int sy) {
    HeadlessFrontEnd front;
    Console con(front);
    graphicsMode(con, mode);
    ASSERT_EQ(loadScreenImageBytes(con, imageBytes), LoadOutcome::Loaded);
    const int pageWidth = mode == 1 ? 320 : 640;
    ASSERT_EQ(d.width, pageWidth * sx);
    ASSERT_EQ(d.height, 200 * sy);
    int mismatches = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            if (!(d.at(x, y) ==
                  shownColour(mode, pixelAt(con, x / sx, y / sy), background, palette)))
                if (++mismatches <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(mismatches, 0);
}

TEST(ExportPng, PixelsAreThePageInBothModes) {
    TempDir dir;
    const std::string image = testing::screenImageFile(testing::patternPage(7));
    dir.write("PAGE.MAP", image);
    Settings s;
    s.displayMode = 1;
    s.mapBackground = 1;
    s.mapPalette = 0;
    ASSERT_TRUE(saveSettings(s));
    struct Case {
        std::string options;
        int mode, background, palette, sx, sy;
    } cases[] = {
        {"--mode 1 --background 9 --palette 1", 1, 9, 1, 2, 2},
        {"--mode 1", 1, 0, 0, 2, 2},
        {"--mode 1 --palette 1 --scale 3", 1, 0, 1, 6, 6},
        {"--settings TARVELII.DAT", 1, 1, 0, 2, 2},
        {"--settings TARVELII.DAT --palette 1", 1, 1, 1, 2, 2},
        {"--mode 2", 2, 0, 0, 1, 2},
        {"--mode 2 --scale 2", 2, 0, 0, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ToolRun run = runTool("tarvel-export", "png PAGE.MAP -o page.png " + c.options, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        expectPictureShowsPage(decodePng((dir / "page.png").string()), image, c.mode, c.background,
                               c.palette, c.sx, c.sy);
    }
}

TEST(ExportPng, ModeFromSettingsFileAndPartialImage) {
    TempDir dir;
    Settings s;
    s.displayMode = 2;
    ASSERT_TRUE(saveSettings(s));
    // A screen image of the first bank only: the odd lines stay blank.
    std::string half = testing::screenImageFile(testing::patternPage(3)).substr(0, 7 + 8000);
    half[5] = static_cast<char>(8000 & 0xFF);
    half[6] = static_cast<char>(8000 >> 8);
    dir.write("HALF.PIC", half);
    ToolRun run =
        runTool("tarvel-export", "png HALF.PIC --settings TARVELII.DAT -o half.png", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    Decoded d = decodePng((dir / "half.png").string());
    expectPictureShowsPage(d, half, 2, 0, 0, 1, 2);
    for (int x = 0; x < 640; ++x) ASSERT_EQ(d.at(x, 2), kColours[0]) << x;  // line 1
}

struct GifInfo {
    int frames = -1, width = 0, height = 0;
    std::vector<int> delays;
    std::vector<std::vector<Rgb>> pixels;
    bool loops = false;
};

GifInfo decodeGif(const std::string& path) {
    GifInfo info;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return info;
    if (DGifSlurp(gif) == GIF_OK) {
        info.frames = gif->ImageCount;
        info.width = gif->SWidth;
        info.height = gif->SHeight;
        for (int i = 0; i < gif->ImageCount; ++i) {
            GraphicsControlBlock gcb{};
            DGifSavedExtensionToGCB(gif, i, &gcb);
            info.delays.push_back(gcb.DelayTime);
            const SavedImage& frame = gif->SavedImages[i];
            const ColorMapObject* map =
                frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
            std::vector<Rgb> rgb;
            std::size_t n = static_cast<std::size_t>(frame.ImageDesc.Width) *
                            static_cast<std::size_t>(frame.ImageDesc.Height);
            for (std::size_t p = 0; p < n; ++p) {
                const GifColorType& c = map->Colors[frame.RasterBits[p]];
                rgb.push_back({c.Red, c.Green, c.Blue});
            }
            info.pixels.push_back(std::move(rgb));
            for (int e = 0; e < frame.ExtensionBlockCount; ++e)
                if (frame.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE &&
                    frame.ExtensionBlocks[e].ByteCount == 11 &&
                    std::memcmp(frame.ExtensionBlocks[e].Bytes, "NETSCAPE2.0", 11) == 0)
                    info.loops = true;
        }
    }
    DGifCloseFile(gif, &error);
    return info;
}

TEST(ExportGif, OneFramePerMovieFileUpToTheFirstMissingNumber) {
    TempDir dir;
    std::vector<std::string> images;
    for (std::uint32_t k = 0; k < 3; ++k)
        images.push_back(testing::screenImageFile(testing::patternPage(10 + k)));
    dir.write("STORM.MOV", images[0]);
    dir.write("storm.1", images[1]);  // names are matched without regard to case
    dir.write("STORM.2", images[2]);
    dir.write("STORM.02", "not a frame number");
    dir.write("STORMY.3", "another movie's name");
    dir.write("STORM.DES", "description");
    Settings s;
    s.displayMode = 1;
    s.mapBackground = 4;
    s.mapPalette = 1;
    s.frameSeconds = 3;
    ASSERT_TRUE(saveSettings(s));

    ToolRun given =
        runTool("tarvel-export", "gif STORM.MOV --mode 2 --delay 0.5 -o m.gif", dir.path());
    ASSERT_EQ(given.status, 0) << given.err;
    GifInfo info = decodeGif((dir / "m.gif").string());
    EXPECT_EQ(info.frames, 3);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 400);
    EXPECT_EQ(info.delays, (std::vector<int>{50, 50, 50}));
    EXPECT_TRUE(info.loops);

    ToolRun fromSettings =
        runTool("tarvel-export", "gif STORM.MOV --settings TARVELII.DAT -o s.gif", dir.path());
    ASSERT_EQ(fromSettings.status, 0) << fromSettings.err;
    info = decodeGif((dir / "s.gif").string());
    ASSERT_EQ(info.frames, 3);
    EXPECT_EQ(info.delays, (std::vector<int>{300, 300, 300}));
    for (std::size_t k = 0; k < 3; ++k) {
        HeadlessFrontEnd front;
        Console con(front);
        graphicsMode(con, 1);
        ASSERT_EQ(loadScreenImageBytes(con, images[k]), LoadOutcome::Loaded);
        int mismatches = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x)
                mismatches += !(info.pixels[k][static_cast<std::size_t>(y * 640 + x)] ==
                                shownColour(1, pixelAt(con, x / 2, y / 2), 4, 1));
        EXPECT_EQ(mismatches, 0) << "frame " << k;
    }

    dir.write("ONE.MOV", images[0]);
    ToolRun single = runTool("tarvel-export", "gif ONE.MOV --mode 1 -o one.gif", dir.path());
    ASSERT_EQ(single.status, 0) << single.err;
    info = decodeGif((dir / "one.gif").string());
    EXPECT_EQ(info.frames, 1);
    EXPECT_EQ(info.delays, (std::vector<int>{200}));  // the program's start value of 2 seconds
}

TEST(ExportErrors, EachFailureIsNamedAndLeavesNoOutput) {
    TempDir dir;
    const std::string image = testing::screenImageFile(testing::patternPage(1));
    dir.write("GOOD.MAP", image);
    std::string wrongType = image;
    wrongType[0] = '\xFE';
    dir.write("WRONG.MAP", wrongType);
    dir.write("SHORT.MAP", image.substr(0, 9000));
    dir.write("GAP.MOV", image);
    dir.write("GAP.1", image);
    dir.write("GAP.3", image);
    dir.write("BAD.MOV", image);
    dir.write("BAD.1", "100 bytes of text, not a picture");
    dir.write("BAD.2", image);
    dir.write("old.gif", "the picture from before");
    std::filesystem::create_directory(dir / "adir");
    // Settings files with numbers no whole number can hold.
    for (auto [name, damage] : std::initializer_list<std::pair<const char*, void (*)(Settings&)>>{
             {"BIGBG.DAT", [](Settings& s) { s.mapBackground = 1e20f; }},
             {"NEGPAL.DAT", [](Settings& s) { s.mapPalette = -3e9f; }},
             {"BIGCOL.DAT", [](Settings& s) { s.dataColours.fg = 1e10f; }}}) {
        Settings s;
        damage(s);
        ASSERT_TRUE(saveSettings(s));
        std::filesystem::rename(dir / "TARVELII.DAT", dir / name);
    }
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"png GOOD.MAP -o x.png --settings BIGBG.DAT", 1,
         "settings file 'BIGBG.DAT' line 16: the value is out of range"},
        {"png GOOD.MAP -o x.png --settings NEGPAL.DAT", 1,
         "settings file 'NEGPAL.DAT' line 17: the value is out of range"},
        {"png GOOD.MAP -o x.png --settings BIGCOL.DAT", 1,
         "settings file 'BIGCOL.DAT' line 19: the value is out of range"},
        {"", 2, "usage: tarvel-export png"},
        {"jpeg GOOD.MAP -o x.jpg", 2, "unknown command 'jpeg'"},
        {"png GOOD.MAP", 2, "missing -o FILE"},
        {"png -o x.png", 2, "missing the file to export"},
        {"png GOOD.MAP -o x.png --mode 3", 2, "--mode: '3' is out of range (1 to 2)"},
        {"png GOOD.MAP -o x.png --background 16", 2, "--background: '16' is out of range"},
        {"png GOOD.MAP -o x.png --mode 2 --palette 1", 2, "--palette applies to mode 1 only"},
        {"png GOOD.MAP -o x.png --scale 0", 2, "--scale: '0' is out of range"},
        {"png GOOD.MAP -o x.png --delay 1", 2, "--delay does not apply to png"},
        {"gif GAP.MOV -o x.gif --delay -1", 2, "--delay: '-1' is out of range"},
        {"png NONE.MAP -o x.png", 1, "'NONE.MAP' not found"},
        {"png WRONG.MAP -o x.png", 1, "'WRONG.MAP' is not a screen image"},
        {"png SHORT.MAP -o x.png", 1, "'SHORT.MAP' is not a screen image"},
        {"png GOOD.MAP -o no/dir/x.png", 1, "cannot write 'no/dir/x.png'"},
        {"png GOOD.MAP -o adir", 1, "cannot write 'adir': it is a directory"},
        {"png GOOD.MAP -o x.png --settings NONE.DAT", 1, "settings file 'NONE.DAT' not found"},
        {"gif NONE.MOV -o x.gif", 1, "'NONE.MOV' not found"},
        {"gif GAP.MOV -o old.gif", 1, "frame 'GAP.2' is missing, but 'GAP.3' exists"},
        {"gif BAD.MOV -o old.gif", 1, "'BAD.1' is not a screen image"},
    };
    const auto before = testing::fileNames(dir.path());
    for (const Case& c : cases) {
        ToolRun run = runTool("tarvel-export", c.args, dir.path());
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(testing::fileNames(dir.path()), before) << c.args;
    }
    EXPECT_EQ(dir.read("old.gif"), "the picture from before");
}

}  // namespace
}  // namespace tarvel
