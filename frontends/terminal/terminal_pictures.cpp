// Picture protocols: capability replies, placement, and the sixel (through
// libsixel) and kitty (zlib-compressed RGB in base64 chunks) encodings.
#include "frontends/terminal/terminal_pictures.h"

#include <sixel/sixel.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>

#include "frontends/common/block_picture.h"
#include "frontends/terminal/terminal_colours.h"

namespace tarvel {

namespace {

// Turns a terminal's raw replies into a record of what it can show, fits a picture into the text
// area, scales a graphics page to that size and encodes it for one of two protocols.
// parsePictureReplies supplies the cell size and limits that placePicture works from, and the size
// placePicture returns is what pagePicture is to be given. Pixels stay PC colour numbers until an
// encoder looks them up with pcColourRgb. Nothing is kept between calls, and an encoder that fails
// returns an empty string.
constexpr std::string_view kEsc = "\x1b";

// The numbers of a control sequence "ESC [ <prefix> n ; n ... <final>" found
// in `text`, or nothing.
std::vector<std::vector<int>> sequences(std::string_view text, std::string_view prefix,
                                        char final) {
    std::vector<std::vector<int>> out;
    std::string intro = std::string(kEsc) + "[" + std::string(prefix);
    // The search resumes one byte after each match, so a rejected sequence does not hide a later
    // one.
    for (std::size_t at = text.find(intro); at != std::string_view::npos;
         at = text.find(intro, at + 1)) {
        std::size_t p = at + intro.size();
        std::vector<int> numbers;
        bool ok = true;
        while (p < text.size() && text[p] != final) {
            char c = text[p];
            // Separators are only skipped, so an empty parameter leaves no entry: "6;;8" gives {6,
            // 8}.
            if (c == ';') {
                ++p;
                continue;
            }
            if (c < '0' || c > '9') {
                ok = false;
                break;
            }
            int n = 0;
            auto [end, ec] = std::from_chars(text.data() + p, text.data() + text.size(), n);
            // A number too large for int rejects the whole sequence.
            if (ec != std::errc()) {
                ok = false;
                break;
            }
            numbers.push_back(n);
            p = static_cast<std::size_t>(end - text.data());
        }
        // Stopping at the end of the text means the final byte has not arrived, so a reply cut
        // short is not reported.
        if (ok && p < text.size()) out.push_back(numbers);
    }
    return out;
}

// The write callback for libsixel: `priv` is the string encodeSixel collects into, and returning
// `size` reports all bytes taken.
int writeToString(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
    return size;
}

// Packs three bytes into 24 bits and writes them as four digits, with '=' for missing bytes: the
// single byte 0x4D gives "TQ==".
std::string base64(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        unsigned v = static_cast<unsigned>(data[i]) << 16;
        if (i + 1 < size) v |= static_cast<unsigned>(data[i + 1]) << 8;
        if (i + 2 < size) v |= data[i + 2];
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < size ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < size ? kDigits[v & 63] : '=';
    }
    return out;
}

}  // namespace

bool pictureRepliesComplete(std::string_view replies) {
    return !sequences(replies, "?", 'c').empty();
}

PictureSupport parsePictureReplies(std::string_view replies) {
    PictureSupport s;
    // The first number is the terminal's class, not a feature, so it is skipped: {62, 4, 22} means
    // sixel, {4} alone does not.
    for (const std::vector<int>& da : sequences(replies, "?", 'c'))
        if (std::find(da.begin() + (da.empty() ? 0 : 1), da.end(), 4) != da.end()) s.sixel = true;
    s.kitty = replies.find("\x1b_Gi=31;OK") != std::string_view::npos;
    // Set before the limits are read, so that a reported size replaces it.
    if (s.sixel) s.maxWidth = s.maxHeight = kSafeSixelSize;
    for (const std::vector<int>& g : sequences(replies, "?", 'S')) {
        // Item 2 is the sixel size and item 1 the colour registers; a second number of 0 means the
        // query succeeded.
        if (g.size() == 4 && g[0] == 2 && g[1] == 0 && g[2] > 0 && g[3] > 0) {
            s.maxWidth = g[2];
            s.maxHeight = g[3];
        }
        if (g.size() == 3 && g[0] == 1 && g[1] == 0 && g[2] > 0) s.colourRegisters = g[2];
    }
    for (const std::vector<int>& t : sequences(replies, "", 't')) {
        // Height comes before width: "6;16;8" is a cell 8 wide and 16 high.
        if (t.size() == 3 && t[0] == 6 && t[1] > 0 && t[2] > 0) {
            s.cellHeight = t[1];
            s.cellWidth = t[2];
        }
    }
    return s;
}

Picture pagePicture(const PageBytes& page, int mode, int background, int palette, int width,
                    int height) {
    Picture pic;
    if (width <= 0 || height <= 0) return pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.resize(static_cast<std::size_t>(width) * height);
    const int pageW = pageWidth(mode);
    std::vector<int> column(static_cast<std::size_t>(width));
    // Worked out once per column, through the 640-wide picture: at width 1280 with a 320-pixel
    // page, x = 1279 gives 639, then 319.
    for (int x = 0; x < width; ++x)
        column[x] =
            static_cast<int>(static_cast<long>(x) * kPictureWidth / width) * pageW / kPictureWidth;
    // Four entries, so pagePixel must give 0 to 3.
    std::array<std::uint8_t, 4> colour{};
    for (int v = 0; v < 4; ++v)
        colour[v] = static_cast<std::uint8_t>(graphicsPixelColour(mode, v, background, palette));
    for (int y = 0; y < height; ++y) {
        // Halved because two picture lines show one page line: at height 800, y = 799 gives 399,
        // then 199.
        int pageY = static_cast<int>(static_cast<long>(y) * kPictureHeight / height) / 2;
        std::uint8_t* out = &pic.pixels[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x) out[x] = colour[pagePixel(page, mode, column[x], pageY)];
    }
    return pic;
}

PicturePlacement placePicture(int termCols, int termRows, int cellWidth, int cellHeight,
                              int maxWidth, int maxHeight) {
    PicturePlacement p;
    // One row is kept free, so a single-row terminal has no room and gets a zero size.
    if (termCols <= 0 || termRows <= 1 || cellWidth <= 0 || cellHeight <= 0) return p;
    long areaW = static_cast<long>(termCols) * cellWidth;
    long areaH = static_cast<long>(termRows - 1) * cellHeight;
    if (maxWidth > 0 && maxHeight > 0) {
        areaW = std::min<long>(areaW, maxWidth);
        areaH = std::min<long>(areaH, maxHeight);
    }
    // With 100 x 40 cells of 8 x 16 the area is 800 x 624, the scale 1, and the picture covers 80
    // x 25 cells from column 10, row 7.
    long scale = std::min(areaW / kPictureWidth, areaH / kPictureHeight);
    if (scale >= 1) {
        p.width = static_cast<int>(kPictureWidth * scale);
        p.height = static_cast<int>(kPictureHeight * scale);
    } else if (areaW * kPictureHeight <= areaH * kPictureWidth) {
        p.width = static_cast<int>(areaW);
        p.height = static_cast<int>(areaW * kPictureHeight / kPictureWidth);
    } else {
        p.height = static_cast<int>(areaH);
        p.width = static_cast<int>(areaH * kPictureWidth / kPictureHeight);
    }
    // Rounded up, so a partly covered cell counts as covered.
    p.cols = (p.width + cellWidth - 1) / cellWidth;
    p.rows = (p.height + cellHeight - 1) / cellHeight;
    p.col = (termCols - p.cols) / 2;
    p.row = (termRows - 1 - p.rows) / 2;
    return p;
}

std::string encodeSixel(const Picture& picture) {
    std::string out;
    if (picture.width <= 0 || picture.height <= 0) return out;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, writeToString, &out, nullptr))) return {};
    if (SIXEL_FAILED(sixel_dither_new(&dither, 16, nullptr))) {
        sixel_output_unref(output);
        return {};
    }
    // Entry c holds PC colour c, so the picture's pixels serve as palette indexes unchanged.
    unsigned char palette[16 * 3];
    for (std::size_t c = 0; c < 16; ++c) {
        Rgb rgb = pcColourRgb(static_cast<int>(c));
        palette[c * 3] = static_cast<unsigned char>(rgb.r);
        palette[c * 3 + 1] = static_cast<unsigned char>(rgb.g);
        palette[c * 3 + 2] = static_cast<unsigned char>(rgb.b);
    }
    sixel_dither_set_palette(dither, palette);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    std::vector<unsigned char> pixels(picture.pixels.begin(), picture.pixels.end());
    SIXELSTATUS status =
        sixel_encode(pixels.data(), picture.width, picture.height, 8, dither, output);
    // Both are released before the status is checked, so a failed encode does not leak them; its
    // partial output is discarded.
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    if (SIXEL_FAILED(status)) return {};
    return out;
}

std::string encodeKitty(const Picture& picture, int id) {
    if (picture.width <= 0 || picture.height <= 0) return {};
    std::vector<unsigned char> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (std::uint8_t c : picture.pixels) {
        Rgb v = pcColourRgb(c);
        rgb.push_back(static_cast<unsigned char>(v.r));
        rgb.push_back(static_cast<unsigned char>(v.g));
        rgb.push_back(static_cast<unsigned char>(v.b));
    }
    // compressBound gives the worst case; compress2 then sets packedSize to the real length, which
    // is why base64 is not given packed.size().
    uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()), 1) !=
        Z_OK)
        return {};
    std::string payload = base64(packed.data(), packedSize);

    // A multiple of four, so no base64 group is split. A payload of 10000 goes out as 4096, 4096
    // and 1808 bytes, marked m=1, m=1, m=0.
    constexpr std::size_t kChunk = 4096;
    std::string out;
    for (std::size_t at = 0; at < payload.size() || at == 0; at += kChunk) {
        bool more = at + kChunk < payload.size();
        out += "\x1b_G";
        // Only the first chunk describes the image. q=2 keeps the terminal from answering into the
        // input, and C=1 keeps the cursor in place.
        if (at == 0)
            out += "a=T,q=2,C=1,f=24,o=z,i=" + std::to_string(id) +
                   ",s=" + std::to_string(picture.width) + ",v=" + std::to_string(picture.height) +
                   ",";
        out += more ? "m=1;" : "m=0;";
        out.append(payload, at, kChunk);
        out += "\x1b\\";
        if (payload.empty()) break;
    }
    return out;
}

std::string kittyDelete(int id) {
    return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\";
}

}  // namespace tarvel
