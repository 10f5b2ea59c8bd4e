// PNG through libpng (a palette picture with text chunks), GIF through
// giflib; both are built in memory and then written whole.
#include "tools/companion/picture_files.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "tools/companion/output_file.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace {

// Encodes indexed pictures as PNG or as an animated GIF, with each library writing through a
// callback that appends to a string. The public writers encode everything first and open the
// output only afterwards, so a picture that cannot be encoded raises FileError before
// writeOutputFile is called. A movie keeps the previous frame at hand, stores only the rectangle
// changedArea finds, and relies on all frames sharing the first one's size and colours.
void appendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

// A string has nothing to flush, but the callback must exist: given null, libpng may use its own
// flush, which would treat the string pointer as a FILE.
void noFlush(png_structp) {}

}  // namespace

// Returns the encoded file, or an empty string on failure, which writePng turns into a FileError.
std::string pngBytes(const IndexedPicture& picture, const PictureText& text) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return {};
    png_infop info = png_create_info_struct(png);
    // A libpng error in a later call jumps back to this setjmp with a non-zero value, so the
    // clean-up here serves those failures as well as a missing info structure.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPng, noFlush);
    // Takes the smallest of these depths that can number the colours: two need 1 bit, three or
    // four need 2, more get 8.
    const int depth = picture.colours.size() <= 2 ? 1 : picture.colours.size() <= 4 ? 2 : 8;
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const Rgb& c : picture.colours) palette.push_back({c.r, c.g, c.b});
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // Plain text where it is ASCII, which every reader shows; international
    // text otherwise, so that a location's own letters stay as they are.
    struct Entry {
        const char* key;
        const std::string* value;
    };
    std::vector<png_text> entries;
    for (const Entry& e : {Entry{"Title", &text.title}, Entry{"Description", &text.description},
                           Entry{"Software", &text.software}}) {
        if (e.value->empty()) continue;
        png_text t{};
        const bool ascii = std::all_of(e.value->begin(), e.value->end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        t.compression = ascii ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        t.key = const_cast<char*>(e.key);
        // png_text has non-const pointers, hence the casts; libpng copies the strings in
        // png_set_text, and `text` outlives that call.
        t.text = const_cast<char*>(e.value->c_str());
        t.itxt_length = e.value->size();
        t.lang = const_cast<char*>("");
        t.lang_key = const_cast<char*>("");
        entries.push_back(t);
    }
    png_set_text(png, info, entries.data(), static_cast<int>(entries.size()));
    png_write_info(png, info);
    // The rows hold one pixel per byte, and this makes libpng pack them: at 2 bits, 640 bytes
    // become 160. Without it the bytes would be read as already packed.
    png_set_packing(png);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, picture.indices.data() + static_cast<std::ptrdiff_t>(y) * picture.width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

// giflib takes any count other than `length` as a failed write, so the full length is returned.
int appendToString(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::string*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}

// A colour map of a power of two entries, as GIF requires, with one spare
// entry after the colours: the transparent one.
ColorMapObject* gifColourMap(const std::vector<Rgb>& colours) {
    // Four colours need five entries with the spare one, so the size goes 2, 4, 8; two colours end
    // at 4. Entries left over are black.
    int size = 2;
    while (size < static_cast<int>(colours.size()) + 1) size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{colours[i].r, colours[i].g, colours[i].b};
    return GifMakeMapObject(size, entries.data());
}

// The whole GIF, or why it could not be made.
bool gifBytes(int frameCount, const std::function<IndexedPicture(int)>& frameAt, int delay,
              const std::string& comment, std::string& out, std::string& why) {
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendToString, &error);
    if (gif == nullptr) {
        why = GifErrorString(error);
        return false;
    }
    // The reason is read before closing, since EGifCloseFile frees `gif`.
    auto fail = [&]() {
        why = GifErrorString(gif->Error);
        EGifCloseFile(gif, &error);
        return false;
    };
    // The first frame is made early because the screen size and colour map come from it; the loop
    // then takes it over instead of making it again. frameCount must be at least 1, which writeGif
    // checks.
    IndexedPicture first = frameAt(0);
    // Must come before the screen descriptor, which writes the version into the header; the
    // extensions below need GIF89a.
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = gifColourMap(first.colours);
    int put = EGifPutScreenDesc(gif, first.width, first.height, 8, 0, map);
    // giflib keeps its own copy of the map, so this one is freed before the result is tested, on
    // success and failure alike.
    GifFreeMapObject(map);
    if (put == GIF_ERROR) return fail();
    // Loop for ever, as the movie player does.
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 3, kLoop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
        return fail();
    if (!comment.empty() && EGifPutComment(gif, comment.c_str()) == GIF_ERROR) return fail();
    // The index just past the colours is the spare entry gifColourMap left, so no real pixel value
    // can clash with it.
    const auto transparent = static_cast<GifPixelType>(first.colours.size());
    IndexedPicture before;
    for (int k = 0; k < frameCount; ++k) {
        // `first` is taken on the first pass only.
        // NOLINTNEXTLINE(bugprone-use-after-move)
        IndexedPicture frame = k == 0 ? std::move(first) : frameAt(k);
        // Each frame is drawn over the one before: only the rectangle that
        // changed is stored, its unchanged pixels transparent.
        ChangedArea area =
            k == 0 ? ChangedArea{0, 0, frame.width, frame.height} : changedArea(before, frame);
        GraphicsControlBlock control{};
        // The earlier picture must stay on the screen, or the transparent pixels of the next frame
        // would have nothing to show through to.
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = delay;
        control.TransparentColor = k == 0 ? NO_TRANSPARENT_COLOR : transparent;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR ||
            EGifPutImageDesc(gif, area.x, area.y, area.width, area.height, false, nullptr) ==
                GIF_ERROR)
            return fail();
        std::vector<GifPixelType> line(static_cast<std::size_t>(area.width));
        for (int y = area.y; y < area.y + area.height; ++y) {
            // Start of this row's part of the rectangle within the full picture; `line` itself
            // counts from the rectangle's left edge.
            const auto offset = static_cast<std::ptrdiff_t>(y) * frame.width + area.x;
            for (int x = 0; x < area.width; ++x) {
                const std::uint8_t now = frame.indices[static_cast<std::size_t>(offset + x)];
                line[static_cast<std::size_t>(x)] =
                    k > 0 && before.indices[static_cast<std::size_t>(offset + x)] == now
                        ? transparent
                        : now;
            }
            if (EGifPutLine(gif, line.data(), area.width) == GIF_ERROR) return fail();
        }
        before = std::move(frame);
    }
    // Closing writes the end of the file, so it can fail too; `gif` is no longer valid then, and
    // the reason comes from `error`.
    if (EGifCloseFile(gif, &error) == GIF_ERROR) {
        why = GifErrorString(error);
        return false;
    }
    return true;
}

}  // namespace

// Scans each row from both ends and widens the bounds to take in its changed pixels. Both pictures
// must have the same size, as `now` gives the offsets for both.
ChangedArea changedArea(const IndexedPicture& before, const IndexedPicture& now) {
    int left = now.width, right = -1, top = now.height, bottom = -1;
    for (int y = 0; y < now.height; ++y) {
        const auto offset = static_cast<std::ptrdiff_t>(y) * now.width;
        const auto* a = before.indices.data() + offset;
        const auto* b = now.indices.data() + offset;
        int first = 0;
        while (first < now.width && a[first] == b[first]) ++first;
        if (first == now.width) continue;
        // Needs no bounds test: the row is known to differ at `first`, so the scan stops there at
        // the latest.
        int last = now.width - 1;
        while (a[last] == b[last]) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    // With no change at all one pixel is still returned, so gifBytes can write the frame and keep
    // its delay.
    if (right < 0) return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

void writePng(const std::string& path, const IndexedPicture& picture, const PictureText& text) {
    std::string bytes = pngBytes(picture, text);
    if (bytes.empty()) throw FileError{"cannot encode the picture for '" + path + "'"};
    writeOutputFile(path, [&](int fd, std::string& why) {
        if (writeAll(fd, bytes)) return true;
        why = std::strerror(errno);
        return false;
    });
}

// A frameCount below 1 skips the encoder, leaving `why` empty and the message without a reason.
void writeGif(const std::string& path, int frameCount,
              const std::function<IndexedPicture(int)>& frameAt, int delayCentiseconds,
              const std::string& comment) {
    std::string bytes, why;
    if (frameCount < 1 || !gifBytes(frameCount, frameAt, delayCentiseconds, comment, bytes, why))
        throw FileError{"cannot encode the movie for '" + path + "'" +
                        (why.empty() ? "" : ": " + why)};
    writeOutputFile(path, [&](int fd, std::string& failure) {
        if (writeAll(fd, bytes)) return true;
        failure = std::strerror(errno);
        return false;
    });
}

}  // namespace tarvel::tools
