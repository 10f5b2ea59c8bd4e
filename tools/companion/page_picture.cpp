// Screen image bytes to an indexed picture through a console of its own: the
// page is loaded with the program's own loader and read back pixel by pixel,
// and the label rows are read back as characters by their glyphs.
#include "tools/companion/page_picture.h"

#include "console/cp437.h"
#include "console/graphics_text.h"
#include "console/screen_shape.h"
#include "render/screen_image.h"
#include "tools/companion/batch_frontend.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {

// Loads a screen image into a private console and turns the page into palette indices, scaled for
// output, with the label rows recovered as text. The colour table is ordered by pixel value, so
// the value read from the page serves directly as the index. Text is recovered by comparing each 8
// by 8 cell with the font's glyphs, and the same reading helps to tell which graphics mode an
// image was made in. The console must be in its graphics mode before the bytes are loaded.
std::vector<Rgb> pageColours(const PictureColours& c) {
    const int count = c.mode == 2 ? 2 : 4;
    std::vector<Rgb> colours;
    colours.reserve(count);
    for (int value = 0; value < count; ++value)
        colours.push_back(kPcColours[static_cast<std::size_t>(
            graphicsPixelColour(c.mode, value, c.background, c.palette & 1))]);
    return colours;
}

std::string graphicsRowText(const Console& con, int mode, int row) {
    const int columns = mode == 2 ? 80 : 40;
    // The highest pixel value of the mode is taken as the text colour; a cell holding another
    // colour besides 0 is treated as drawing, not text.
    const int ink = mode == 2 ? 1 : 3;
    std::string text;
    for (int col = 0; col < columns; ++col) {
        std::array<std::uint8_t, 8> rows{};
        bool whole = true;  // every pixel ink or colour 0
        for (int y = 0; y < 8 && whole; ++y)
            for (int x = 0; x < 8; ++x) {
                int value = pixelAt(con, col * 8 + x, (row - 1) * 8 + y);
                if (value == ink)
                    rows[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
                else if (value != 0)
                    whole = false;
            }
        char found = ' ';
        whole = whole && rows != std::array<std::uint8_t, 8>{};  // a blank cell is a blank
        // The lowest code wins where two glyphs look the same. The search starts above the space,
        // since blank cells were ruled out just before.
        for (int ch = 33; whole && ch < 256; ++ch)
            if (glyph(static_cast<std::uint8_t>(ch)) == rows) {
                found = static_cast<char>(ch);
                break;
            }
        text += found;
    }
    return text;
}

namespace {

// Trimmed, with runs of blanks made one, in UTF-8.
std::string tidied(const std::string& page) {
    // Converted first; dropping blanks bytewise is then still sound, as no byte of a multi-byte
    // UTF-8 character equals a space.
    const std::string text = cp437ToUtf8(page);
    std::string out;
    for (char ch : text)
        if (ch != ' ' || (!out.empty() && out.back() != ' ')) out += ch;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

// Reads the label rows as each mode would show them and returns the mode that yields text. The
// result is 0 when neither does, when both do, or when the bytes do not load.
int labelledMode(const std::string& bytes) {
    int found = 0;
    for (int mode : {1, 2}) {
        // A new console for each mode, so nothing of the first page is left for the second
        // reading.
        BatchFrontEnd front;
        Console con(front);
        graphicsMode(con, mode);
        if (loadScreenImageBytes(con, bytes) != LoadOutcome::Loaded) return 0;
        for (int row : {23, 24}) {
            if (tidied(graphicsRowText(con, mode, row)).empty()) continue;
            if (found != 0 && found != mode) return 0;
            found = mode;
        }
    }
    return found;
}

void loadScreenImageFile(Console& con, const std::string& bytes, const std::string& name) {
    // Checked before loading so that the message can give both sizes.
    if (bytes.size() != kScreenImageFileBytes)
        throw FileError{"'" + name + "' is not a screen image: " + std::to_string(bytes.size()) +
                        " bytes, where a screen image has " +
                        std::to_string(kScreenImageFileBytes)};
    if (loadScreenImageBytes(con, bytes) != LoadOutcome::Loaded)
        throw FileError{"'" + name + "' is not a screen image"};
}

IndexedPicture screenImagePicture(const std::string& bytes, const std::string& name,
                                  const PictureColours& c, int scale, bool pixelDouble) {
    BatchFrontEnd front;
    Console con(front);
    graphicsMode(con, c.mode);
    if (c.mode == 1) setMapColours(con, c.background, c.palette);
    loadScreenImageFile(con, bytes, name);

    const int pageWidth = c.mode == 1 ? 320 : 640;
    // Both modes come out equally wide: at scale 3 a 320-pixel page uses 6 columns per pixel and a
    // 640-pixel page 3, each making 1920.
    const int sx = (c.mode == 1 ? 2 : 1) * scale;  // to square pixels, then the scale
    IndexedPicture picture;
    picture.width = pageWidth * sx;
    picture.height = (pixelDouble ? 2 * kPageRows : kFourThreeHeight) * scale;
    picture.colours = pageColours(c);
    picture.indices.resize(static_cast<std::size_t>(picture.width) *
                           static_cast<std::size_t>(picture.height));
    std::vector<std::uint8_t> line(static_cast<std::size_t>(picture.width));
    // No page row is -1, so the first output row always fills the buffer.
    int lineRow = -1;
    for (int row = 0; row < picture.height; ++row) {
        const int y = pageRowAt(row, picture.height);
        // Successive output rows often show the same page row; the widened line is then copied
        // again without reading the console.
        if (y != lineRow) {
            for (int x = 0; x < pageWidth; ++x) {
                auto value = static_cast<std::uint8_t>(pixelAt(con, x, y));
                for (int k = 0; k < sx; ++k) line[static_cast<std::size_t>(x) * sx + k] = value;
            }
            lineRow = y;
        }
        std::copy(line.begin(), line.end(),
                  picture.indices.begin() + static_cast<std::ptrdiff_t>(row) * picture.width);
    }
    // Labels are read from the unscaled page; rows without text add nothing, not even a line
    // break.
    for (int row : {23, 24}) {
        std::string text = tidied(graphicsRowText(con, c.mode, row));
        if (!text.empty()) picture.labels += (picture.labels.empty() ? "" : "\n") + text;
    }
    return picture;
}

}  // namespace tarvel::tools
