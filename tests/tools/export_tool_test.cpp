// tarvel-export through its executable: PNG pictures whose decoded pixels are
// the page as the console decodes it, in both modes and with the colours given
// or taken from a settings file; animated GIFs with one frame per movie file;
// and the failures that must leave no output behind.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frontends/headless/headless.h"
#include "render/screen_image.h"
#include "settings/settings_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

using testing::runTool;
using testing::ToolRun;

// The channels are ints so that PNG bytes, GIF colour maps and the table below meet in one type.
// Value-initialised it is black, which is what a GIF's canvas starts as in decodeGif.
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
    // In mode 1 value 0 is the background, one of the 16 colours; values 1 to 3 index a palette,
    // hence the minus one below. Palette 1, value 2 gives kPalettes[1][1] = 5, magenta.
    if (value == 0) return kColours[static_cast<std::size_t>(background)];
    static constexpr int kPalettes[2][3] = {{2, 4, 6}, {3, 5, 7}};
    return kColours[static_cast<std::size_t>(kPalettes[palette][value - 1])];
}

// A picture as packed rows of red, green and blue bytes, top row first. Width and height stay 0
// when decoding fails, so a size check tells a failed decode from a picture.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb at(int x, int y) const {
        // Three bytes a pixel with no padding between rows: in a picture 640 wide, pixel (2, 1)
        // starts at byte (640 + 2) * 3 = 1926. The coordinates are not checked against the size.
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) *
                        3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Reads a PNG through libpng's simplified interface, which turns whatever the file stores, a
// palette included, into plain RGB.
Decoded decodePng(const std::string& path) {
    png_image image;
    // libpng wants the structure zeroed and its version set before the first call, or it refuses
    // to read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Decoded d;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    // This has to come after the header is read, which sets the format to the file's own, and
    // before PNG_IMAGE_SIZE, which works out the buffer from the format.
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return d;
    // The size is filled in last, so that a picture whose pixels could not be read still reports 0
    // by 0.
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    return d;
}

// The page row shown in picture row `y`: at 4:3, 480 rows for 200 page rows
// (5 page rows in every 12 picture rows, 3, 2, 3, 2, 2 high); pixel-doubled,
// every page row twice.
int pageRowOf(int y, int scale, bool pixelDouble) {
    // Whole-number division does the rounding down. At 4:3 and scale 1, picture rows 195 and 196
    // give 975 / 12 and 980 / 12, both page row 81, and row 197 gives 82; the last row, 479, gives
    // 199.
    return pixelDouble ? y / (2 * scale) : y * 5 / (12 * scale);
}

// Every picture pixel against the page loaded into a console and read back
// with pixelAt; `scale` times 640 picture pixels across.
void expectPictureShowsPage(const Decoded& d, const std::string& imageBytes, int mode,
                            int background, int palette, int scale, bool pixelDouble) {
    // The expected pixels come from the console's own loader and pixelAt, not from the tool, so
    // the two decodings check each other.
    HeadlessFrontEnd front;
    Console con(front);
    graphicsMode(con, mode);
    ASSERT_EQ(loadScreenImageBytes(con, imageBytes), LoadOutcome::Loaded);
    // Mode 1 has 320 pixels across and mode 2 has 640, so a page pixel is 2 or 1 picture pixels
    // wide before scaling. Mode 1 at scale 3 gives 6, and picture column 1919 shows page column
    // 319.
    const int sx = (mode == 1 ? 2 : 1) * scale;
    // The sizes are asserted before the loops: a PNG that failed to decode is 0 by 0, and the
    // loops would then find no mismatch at all.
    ASSERT_EQ(d.width, 640 * scale);
    ASSERT_EQ(d.height, (pixelDouble ? 400 : 480) * scale);
    // Mismatches are counted and the first three named, so that a wholly wrong picture does not
    // print some 300,000 failures.
    int mismatches = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            if (!(d.at(x, y) == shownColour(mode,
                                            pixelAt(con, x / sx, pageRowOf(y, scale, pixelDouble)),
                                            background, palette)))
                if (++mismatches <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(mismatches, 0);
}

TEST(ExportPng, PixelsAreThePageInBothModes) {
    // The directory is entered, so saveSettings, which takes no path, puts TARVELII.DAT beside the
    // picture, where the tool is also run.
    TempDir dir;
    const std::string image = testing::screenImageFile(testing::patternPage(7));
    dir.write("PAGE.MAP", image);
    // These values are what the cases below fall back on where an option is left out; background 1
    // differs from the backgrounds given as options, so a case shows which source was used.
    ASSERT_TRUE(
        saveSettings(testSettings({.displayMode = 1, .mapBackground = 1, .mapPalette = 0})));
    // The options for one run and the mode, colours and shape the picture must then have, whether
    // they come from the options or from the settings file.
    struct Case {
        std::string options;
        int mode, background, palette, scale;
        bool pixelDouble;
    } cases[] = {
        {"--mode 1 --background 9 --palette 1", 1, 9, 1, 1, false},
        {"--mode 1 --background 0", 1, 0, 0, 1, false},
        {"--mode 1 --palette 1 --scale 3 --background 0", 1, 0, 1, 3, false},
        {"--mode 1 --pixel-double --background 0", 1, 0, 0, 1, true},
        {"--settings TARVELII.DAT", 1, 1, 0, 1, false},
        {"", 1, 1, 0, 1, false},  // the current folder's settings file without --settings
        {"--settings TARVELII.DAT --palette 1", 1, 1, 1, 1, false},
        {"--mode 2", 2, 0, 0, 1, false},
        {"--mode 2 --scale 2 --pixel-double", 2, 0, 0, 2, true},
    };
    for (const Case& c : cases) {
        // Names the options in failures reported from inside expectPictureShowsPage, which does
        // not know them.
        SCOPED_TRACE(c.options);
        // The cases share one output name, so the status is asserted before decoding: after a
        // failed run, page.png could still be the picture of the case before.
        ToolRun run = runTool("tarvel-export", "png PAGE.MAP -o page.png " + c.options, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        expectPictureShowsPage(decodePng((dir / "page.png").string()), image, c.mode, c.background,
                               c.palette, c.scale, c.pixelDouble);
    }
}

TEST(ExportPng, ModeFromSettingsFileAndPartialImage) {
    TempDir dir;
    // Mode 2 is given here and not on the command line, so the picture comes out right only if the
    // tool takes its mode from the file.
    ASSERT_TRUE(saveSettings(testSettings({.displayMode = 2})));
    // A screen image whose data is the first bank only: the odd lines stay blank.
    std::string half = testing::screenImageFile(testing::patternPage(3));
    // Bytes 5 and 6 of the 7-byte header hold the data length, low byte first: 8000 is 0x40, then
    // 0x1F. That covers 100 lines of 80 bytes, the even lines; the file itself keeps its full
    // length.
    half[5] = static_cast<char>(8000 & 0xFF);
    half[6] = static_cast<char>(8000 >> 8);
    dir.write("HALF.PIC", half);
    ToolRun run =
        runTool("tarvel-export", "png HALF.PIC --settings TARVELII.DAT -o half.png", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    Decoded d = decodePng((dir / "half.png").string());
    // The console loads the same shortened image, so this shows that tool and console agree on it.
    // Background and palette play no part in mode 2.
    expectPictureShowsPage(d, half, 2, 0, 0, 1, false);
    for (int x = 0; x < 640; ++x) ASSERT_EQ(d.at(x, 3), kColours[0]) << x;  // line 1
}

// What the tests need to know of an animated GIF. The vectors hold one entry a frame, in frame
// order. The frame count stays -1 if the file cannot be opened or read through, so it matches no
// expected count.
struct GifInfo {
    int frames = -1, width = 0, height = 0;
    std::vector<int> delays;
    std::vector<std::vector<Rgb>> pixels;   // each frame drawn over the one before
    std::vector<std::array<int, 4>> areas;  // each frame's left, top, width, height
    std::vector<int> clear;                 // each frame's transparent pixels
    std::string comment;
    bool loops = false;
};

// Decodes a GIF with giflib and plays it as a viewer that leaves each frame in place would, so
// that frames storing just a changed rectangle can be compared as whole pictures.
GifInfo decodeGif(const std::string& path) {
    GifInfo info;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return info;
    // Opening reads the header alone; this call loads the frames and their extension blocks into
    // memory, where the loop can index them.
    if (DGifSlurp(gif) == GIF_OK) {
        info.frames = gif->ImageCount;
        info.width = gif->SWidth;
        info.height = gif->SHeight;
        for (int i = 0; i < gif->ImageCount; ++i) {
            GraphicsControlBlock gcb{};
            // For a frame without a transparent colour giflib sets TransparentColor to -1, which
            // no pixel index (0 to 255) equals, so such a frame counts no clear pixels.
            DGifSavedExtensionToGCB(gif, i, &gcb);
            // GIF delays are in hundredths of a second: half a second reads back as 50.
            info.delays.push_back(gcb.DelayTime);
            const SavedImage& frame = gif->SavedImages[i];
            // A frame's own colour map takes precedence over the one shared by the file.
            const ColorMapObject* map =
                frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
            const GifImageDesc& at = frame.ImageDesc;
            info.areas.push_back({at.Left, at.Top, at.Width, at.Height});
            // The first frame is drawn on black, a later one on a copy of the finished picture
            // before it, because its rectangle may cover a small part of the screen.
            std::vector<Rgb> rgb =
                i == 0 ? std::vector<Rgb>(static_cast<std::size_t>(gif->SWidth) * gif->SHeight)
                       : info.pixels.back();
            int clear = 0;
            for (int y = 0; y < at.Height; ++y)
                for (int x = 0; x < at.Width; ++x) {
                    // The raster is as wide as the frame's rectangle, not as the screen, so the
                    // two need different row lengths.
                    const int index = frame.RasterBits[y * at.Width + x];
                    // A transparent pixel leaves what the earlier frames drew there and is
                    // counted, so a test can tell that unchanged pixels were left out.
                    if (index == gcb.TransparentColor) {
                        ++clear;
                        continue;
                    }
                    const GifColorType& c = map->Colors[index];
                    // Moves the pixel from the rectangle to the screen: with left 82 and top 195,
                    // pixel (1, 1) lands at (83, 196), index 196 * 640 + 83 = 125523.
                    rgb[static_cast<std::size_t>(at.Top + y) * gif->SWidth + at.Left + x] = {
                        c.Red, c.Green, c.Blue};
                }
            info.pixels.push_back(std::move(rgb));
            info.clear.push_back(clear);
            // The block's bytes are taken by their count, as giflib does not promise a closing
            // zero.
            for (int e = 0; e < frame.ExtensionBlockCount; ++e)
                if (frame.ExtensionBlocks[e].Function == COMMENT_EXT_FUNC_CODE)
                    info.comment.append(
                        reinterpret_cast<const char*>(frame.ExtensionBlocks[e].Bytes),
                        static_cast<std::size_t>(frame.ExtensionBlocks[e].ByteCount));
            // This application block is the common mark of a looping GIF. The length is tested
            // first so that memcmp does not read past a shorter block; the number of repeats is
            // not looked at.
            for (int e = 0; e < frame.ExtensionBlockCount; ++e)
                if (frame.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE &&
                    frame.ExtensionBlocks[e].ByteCount == 11 &&
                    std::memcmp(frame.ExtensionBlocks[e].Bytes, "NETSCAPE2.0", 11) == 0)
                    info.loops = true;
        }
    }
    // Closing frees the frames and colour maps, which is why the loop copies what it needs into
    // info.
    DGifCloseFile(gif, &error);
    return info;
}

TEST(ExportGif, OneFramePerMovieFileUpToTheFirstMissingNumber) {
    TempDir dir;
    std::vector<std::string> images;
    // Kept in movie order, because images[k] is what frame k of the GIF is compared with below.
    for (std::uint32_t k = 0; k < 3; ++k)
        images.push_back(testing::screenImageFile(testing::patternPage(10 + k)));
    dir.write("STORM.MOV", images[0]);
    dir.write("storm.1", images[1]);  // names are matched without regard to case
    dir.write("STORM.2", images[2]);
    // This file and the next two must not become frames: they are no screen images, and the movie
    // has to end after STORM.2 because there is no STORM.3.
    dir.write("STORM.02", "not a frame number");
    dir.write("STORMY.3", "another movie's name");
    dir.write("STORM.DES", "description");
    ASSERT_TRUE(saveSettings(
        testSettings({.displayMode = 1, .frameSeconds = 3, .mapBackground = 4, .mapPalette = 1})));

    // Both options contradict the settings file, which says mode 1 and 3 seconds, so the delay of
    // 50 shows that the command line wins.
    ToolRun given =
        runTool("tarvel-export", "gif STORM.MOV --mode 2 --delay 0.5 -o m.gif", dir.path());
    ASSERT_EQ(given.status, 0) << given.err;
    GifInfo info = decodeGif((dir / "m.gif").string());
    EXPECT_EQ(info.frames, 3);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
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
        // Compares the frame as played with the page in the settings file's colours, background 4
        // and palette 1; x / 2 undoes the doubling of mode 1's pixels.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                mismatches += !(info.pixels[k][static_cast<std::size_t>(y) * 640 + x] ==
                                shownColour(1, pixelAt(con, x / 2, pageRowOf(y, 1, false)), 4, 1));
        EXPECT_EQ(mismatches, 0) << "frame " << k;
    }

    // A movie with no numbered files after it is still a movie, of one frame.
    dir.write("ONE.MOV", images[0]);
    ToolRun single = runTool("tarvel-export", "gif ONE.MOV --mode 1 -o one.gif", dir.path());
    ASSERT_EQ(single.status, 0) << single.err;
    info = decodeGif((dir / "one.gif").string());
    EXPECT_EQ(info.frames, 1);
    EXPECT_EQ(info.delays, (std::vector<int>{300}));  // the current folder's settings file
}

// A map the tool draws, whose label rows it reads back for the PNG's text and
// the GIF's comment; a movie frame that changes little is stored as the
// rectangle that changed.
TEST(ExportPictures, TextOfTheLabelsAndFramesOfWhatChanged) {
    TempDir dir;
    // The map command below gives just the date and time, so the place and flux in the label come
    // from here; the cut-offs, the chart kind and EST are testSettings' own.
    ASSERT_TRUE(saveSettings(testSettings({.displayMode = 1,
                                           .location = "Harbour",
                                           .latitude = 0,
                                           .longitude = 0,
                                           .solarFlux = 150})));
    const std::string pictures = std::string(" --pictures '") + TARVEL_SOURCE_DIR + "/install'";
    ToolRun map = runTool("tarvel-predict", "map --date 06/21 --time 1800 -o JUNE.MAP" + pictures,
                          dir.path());
    ASSERT_EQ(map.status, 0) << map.err;
    // The name is typed in lower case and still finds JUNE.MAP; the title checked further down is
    // the name on disk, while the warning in between repeats the name as typed.
    ToolRun png = runTool("tarvel-export", "png june.map -o june.png", dir.path());
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.err.find("striped"), std::string::npos) << png.err;
    // A mode that does not fit the picture brings a warning and not a failure: the status is 0 and
    // the picture is still written.
    ToolRun striped = runTool("tarvel-export", "png june.map --mode 2 -o striped.png", dir.path());
    EXPECT_EQ(striped.status, 0) << striped.err;
    EXPECT_NE(striped.err.find("'june.map' has its labels in mode 1; in mode 2 it comes out "
                               "striped: give --mode 1"),
              std::string::npos)
        << striped.err;

    // The simplified interface used by decodePng does not hand out text chunks, so this reads the
    // file with libpng's full one.
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(read);
    FILE* file = std::fopen((dir / "june.png").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    png_init_io(read, file);
    // Reads up to the image data and no further, so the texts are found only if they are written
    // ahead of the pixels.
    png_read_info(read, info);
    png_textp texts = nullptr;
    int count = png_get_text(read, info, &texts, nullptr);
    std::map<std::string, std::string> text;
    for (int i = 0; i < count; ++i) {
        // The keys and texts belong to libpng's info structure and are copied here before it is
        // destroyed.
        text[texts[i].key] = texts[i].text;
        EXPECT_EQ(texts[i].compression, PNG_TEXT_COMPRESSION_NONE) << "ASCII as plain tEXt";
    }
    png_destroy_read_struct(&read, &info, nullptr);
    std::fclose(file);
    EXPECT_EQ(text["Title"], "JUNE.MAP");
    EXPECT_EQ(text["Description"], "7.0 MHz 14.0 MHz 21.0 MHz MUF\nHarbour 6/21 1800EST Flux=150")
        << "the page's label rows";
    // Finding the text at position 0 means it starts with these words; what follows them is left
    // open.
    EXPECT_EQ(text["Software"].rfind("tarvel-export (Tarvel II) ", 0), 0u) << text["Software"];

    // A movie of the map, the map again, and the map with one small change.
    const std::string frame = dir.read("JUNE.MAP");
    std::string changed = frame;
    changed[7 + 8192 + 40 * 80 + 10] ^= 0x3C;  // page row 81, pixels 41 and 42 (mode 1)
    dir.write("TRIO.MOV", frame);
    dir.write("TRIO.1", frame);
    dir.write("TRIO.2", changed);
    ToolRun gif = runTool("tarvel-export", "gif TRIO.MOV -o trio.gif", dir.path());
    ASSERT_EQ(gif.status, 0) << gif.err;
    GifInfo movie = decodeGif((dir / "trio.gif").string());
    ASSERT_EQ(movie.frames, 3);
    EXPECT_EQ(movie.areas[0], (std::array<int, 4>{0, 0, 640, 480}));
    // A frame equal to the one before cannot be left out without losing its time, so it is stored
    // as a single transparent pixel.
    EXPECT_EQ(movie.areas[1], (std::array<int, 4>{0, 0, 1, 1})) << "nothing changed";
    EXPECT_EQ(movie.clear, (std::vector<int>{0, 1, 0})) << "unchanged pixels are transparent";
    // Page row 81 is picture rows 195 and 196 at 4:3; pixels 41, 42 are 82 to 85.
    EXPECT_EQ(movie.areas[2], (std::array<int, 4>{82, 195, 4, 2}));
    EXPECT_EQ(movie.pixels[1], movie.pixels[0]);
    EXPECT_NE(movie.pixels[2], movie.pixels[0]);
    // The last frame exported alone must equal the movie played up to it, which shows that the
    // small rectangle holds the whole difference.
    ToolRun whole = runTool("tarvel-export", "png TRIO.2 -o two.png", dir.path());
    ASSERT_EQ(whole.status, 0) << whole.err;
    Decoded two = decodePng((dir / "two.png").string());
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(two.at(x, y), (Rgb{movie.pixels[2][static_cast<std::size_t>(y) * 640 + x].r,
                                         movie.pixels[2][static_cast<std::size_t>(y) * 640 + x].g,
                                         movie.pixels[2][static_cast<std::size_t>(y) * 640 + x].b}))
                << x << "," << y;
    EXPECT_EQ(movie.comment, "TRIO.MOV\n" + text["Description"] + "\n" + text["Software"]);
}

// The night side and home mark on a movie: each GIF frame, drawn over the one
// before, is the frame's own greyline PNG at 4:3, as is --pixel-double's at
// 640 x 400.
TEST(ExportPictures, GreylineOnEveryFrameOfTheGifAndOnEitherShape) {
    TempDir dir;
    const std::string pictures = std::string(" --pictures '") + TARVEL_SOURCE_DIR + "/install'";
    // From 0000 to 1200 in steps of 6 hours makes three maps, at 0000, 0600 and 1200, named
    // DAY.MOV, DAY.1 and DAY.2.
    ToolRun movie =
        runTool("tarvel-predict",
                "map --from FN42 --flux 150 --kind MUF --cutoffs 7,14,21 --mode 1 --date 06/21 "
                "--time 0000 --until 1200 --step 6 "
                "--utc-offset -5 -o DAY.MOV" +
                    pictures,
                dir.path());
    ASSERT_EQ(movie.status, 0) << movie.err;
    // No date or time is given, so the sun's place has to come from the label line of each frame.
    // The folder has no settings file, hence the mode, station and offset spelled out here.
    const std::string overlay = " --mode 1 --greyline --home --from FN42 --utc-offset -5";
    ToolRun gif = runTool("tarvel-export", "gif DAY.MOV" + overlay + " -o day.gif", dir.path());
    ASSERT_EQ(gif.status, 0) << gif.err;
    GifInfo info = decodeGif((dir / "day.gif").string());
    ASSERT_EQ(info.frames, 3);
    ASSERT_EQ(info.height, 480);
    const char* files[] = {"DAY.MOV", "DAY.1", "DAY.2"};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string f = files[k];
        ToolRun grey = runTool("tarvel-export", "png " + f + overlay + " -o g.png", dir.path());
        ToolRun plain = runTool("tarvel-export", "png " + f + " --mode 1 -o p.png", dir.path());
        ASSERT_EQ(grey.status, 0) << grey.err;
        ASSERT_EQ(plain.status, 0) << plain.err;
        Decoded g = decodePng((dir / "g.png").string()), p = decodePng((dir / "p.png").string());
        ASSERT_EQ(g.height, 480) << f;
        int mismatches = 0, shaded = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const Rgb& c = info.pixels[k][static_cast<std::size_t>(y) * 640 + x];
                mismatches += !(g.at(x, y) == Rgb{c.r, c.g, c.b});
                // Counts where the overlay changed the plain picture. Without it the test would
                // also pass if GIF and PNG both lacked the night side; more than 30720 of the
                // 307200 pixels must differ.
                shaded += !(g.at(x, y) == p.at(x, y));
            }
        EXPECT_EQ(mismatches, 0) << f;
        EXPECT_GT(shaded, 640 * 480 / 10) << f << ": the night side is shaded";
        // The first frame has none before it to leave pixels to.
        if (k > 0) {
            EXPECT_GT(info.clear[k], 0) << f << ": unchanged pixels are transparent";
        }
    }
    ToolRun doubled =
        runTool("tarvel-export", "png DAY.1" + overlay + " --pixel-double -o d.png", dir.path());
    ToolRun plain =
        runTool("tarvel-export", "png DAY.1 --mode 1 --pixel-double -o dp.png", dir.path());
    ASSERT_EQ(doubled.status, 0) << doubled.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    Decoded d = decodePng((dir / "d.png").string()), dp = decodePng((dir / "dp.png").string());
    ASSERT_EQ(d.height, 400);
    // At this shape it is enough that the overlay changes the picture; which pixels it changes is
    // not compared.
    EXPECT_NE(d.rgb, dp.rgb);
}

TEST(ExportErrors, EachFailureIsNamedAndLeavesNoOutput) {
    TempDir dir;
    const std::string image = testing::screenImageFile(testing::patternPage(1));
    dir.write("GOOD.MAP", image);
    std::string wrongType = image;
    // The first byte marks the file's type, so this copy has the right length and the wrong kind.
    wrongType[0] = '\xFE';
    dir.write("WRONG.MAP", wrongType);
    dir.write("SHORT.MAP", image.substr(0, 9000));
    dir.write("LONG.MAP", image + "\r\n");
    dir.write("LONG.MOV", image);
    // The first frame is good and the second two bytes too long, so the fault shows only once the
    // tool looks past the .MOV file.
    dir.write("LONG.1", image + "\r\n");
    // Number 2 is missing while 3 is there. A movie ends at its first missing number, but a later
    // frame beyond the hole makes it an error.
    dir.write("GAP.MOV", image);
    dir.write("GAP.1", image);
    dir.write("GAP.3", image);
    dir.write("BAD.MOV", image);
    dir.write("BAD.1", "100 bytes of text, not a picture");
    dir.write("BAD.2", image);
    // Stands where two of the failing GIF exports would write, to show that an existing picture
    // outlives a failed run.
    dir.write("old.gif", "the picture from before");
    std::filesystem::create_directory(dir / "adir");
    // Settings files with numbers no whole number can hold.
    for (auto [name, damage] : std::initializer_list<std::pair<const char*, void (*)(Settings&)>>{
             {"BIGBG.DAT", [](Settings& s) { s.mapBackground = 1e20f; }},
             {"NEGPAL.DAT", [](Settings& s) { s.mapPalette = -3e9f; }},
             {"BIGCOL.DAT", [](Settings& s) { s.dataColours.fg = 1e10f; }}}) {
        // A new record for each file, so that one damage does not carry over to the next. Renaming
        // also leaves no TARVELII.DAT behind, so the cases without --settings run with no settings
        // file in the folder.
        Settings s;
        damage(s);
        ASSERT_TRUE(saveSettings(s));
        std::filesystem::rename(dir / "TARVELII.DAT", dir / name);
    }
    // Status 2 goes with a command line that makes no sense, status 1 with files that cannot be
    // found, used or written. The message need be just a part of what the tool prints.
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
        {"png SHORT.MAP -o x.png", 1,
         "'SHORT.MAP' is not a screen image: 9000 bytes, where a screen image has 16391"},
        {"png LONG.MAP -o x.png", 1,
         "'LONG.MAP' is not a screen image: 16393 bytes, where a screen image has 16391"},
        {"gif LONG.MOV -o x.gif", 1, "'LONG.1' is not a screen image: 16393 bytes"},
        {"png GOOD.MAP -o no/dir/x.png", 1, "cannot write 'no/dir/x.png'"},
        {"png GOOD.MAP -o adir", 1, "cannot write 'adir': it is a directory"},
        {"png GOOD.MAP -o x.png --settings NONE.DAT", 1, "settings file 'NONE.DAT' not found"},
        {"gif NONE.MOV -o x.gif", 1, "'NONE.MOV' not found"},
        {"gif none.mov -o x.gif", 1, "'none.mov' not found"},
        {"gif none -o x.gif", 1, "'none' not found (no movie none.MOV there)"},
        {"png none.map -o x.png", 1, "'none.map' not found"},
        {"gif GOOD.MAP -o x.gif", 2,
         "'GOOD.MAP' is a map, not a movie: tarvel-export png GOOD.MAP -o PICTURE.png"},
        {"gif GAP.MOV -o old.gif", 1, "frame 'GAP.2' is missing, but 'GAP.3' exists"},
        {"gif BAD.MOV -o old.gif", 1, "'BAD.1' is not a screen image"},
    };
    // Taken once the folder is set up, so a picture or a temporary file left by a failed run shows
    // as a difference. Names do not tell whether contents changed, which is why old.gif is read at
    // the end.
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
