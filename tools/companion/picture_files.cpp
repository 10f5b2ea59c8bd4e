// PNG through libpng's simplified writer (a colour-mapped picture), GIF
// through giflib; both are built in memory and then written whole.
#include "tools/companion/picture_files.h"

#include <gif_lib.h>
#include <png.h>

#include <cerrno>
#include <cstring>

#include "tools/companion/output_file.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace {

std::string pngBytes(const IndexedPicture& picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(picture.colours.size());
    std::vector<png_byte> colourMap;
    for (const Rgb& c : picture.colours) colourMap.insert(colourMap.end(), {c.r, c.g, c.b});
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.indices.data(), 0,
                                   colourMap.data()))
        return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.indices.data(), 0,
                                   colourMap.data()))
        return {};
    bytes.resize(size);
    return bytes;
}

int appendToString(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::string*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}

// A colour map of a power of two entries, as GIF requires.
ColorMapObject* gifColourMap(const std::vector<Rgb>& colours) {
    int size = 2;
    while (size < static_cast<int>(colours.size())) size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{colours[i].r, colours[i].g, colours[i].b};
    return GifMakeMapObject(size, entries.data());
}

// The whole GIF, or why it could not be made.
bool gifBytes(int frameCount, const std::function<IndexedPicture(int)>& frameAt, int delay,
              std::string& out, std::string& why) {
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendToString, &error);
    if (gif == nullptr) {
        why = GifErrorString(error);
        return false;
    }
    auto fail = [&]() {
        why = GifErrorString(gif->Error);
        EGifCloseFile(gif, &error);
        return false;
    };
    IndexedPicture first = frameAt(0);
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = gifColourMap(first.colours);
    int put = EGifPutScreenDesc(gif, first.width, first.height, 8, 0, map);
    GifFreeMapObject(map);
    if (put == GIF_ERROR) return fail();
    // Loop for ever, as the movie player does.
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 3, kLoop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
        return fail();
    for (int k = 0; k < frameCount; ++k) {
        IndexedPicture frame = k == 0 ? std::move(first) : frameAt(k);
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        control.DelayTime = delay;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR ||
            EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, nullptr) == GIF_ERROR)
            return fail();
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
        for (int y = 0; y < frame.height; ++y) {
            auto row = frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
            std::copy(row, row + frame.width, line.begin());
            if (EGifPutLine(gif, line.data(), frame.width) == GIF_ERROR) return fail();
        }
    }
    if (EGifCloseFile(gif, &error) == GIF_ERROR) {
        why = GifErrorString(error);
        return false;
    }
    return true;
}

}  // namespace

void writePng(const std::string& path, const IndexedPicture& picture) {
    std::string bytes = pngBytes(picture);
    if (bytes.empty()) throw FileError{"cannot encode the picture for '" + path + "'"};
    writeOutputFile(path, [&](int fd, std::string& why) {
        if (writeAll(fd, bytes)) return true;
        why = std::strerror(errno);
        return false;
    });
}

void writeGif(const std::string& path, int frameCount,
              const std::function<IndexedPicture(int)>& frameAt, int delayCentiseconds) {
    std::string bytes, why;
    if (frameCount < 1 || !gifBytes(frameCount, frameAt, delayCentiseconds, bytes, why))
        throw FileError{"cannot encode the movie for '" + path + "'" +
                        (why.empty() ? "" : ": " + why)};
    writeOutputFile(path, [&](int fd, std::string& failure) {
        if (writeAll(fd, bytes)) return true;
        failure = std::strerror(errno);
        return false;
    });
}

}  // namespace tarvel::tools
