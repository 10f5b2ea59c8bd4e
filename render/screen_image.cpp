// Screen image files: a 7-byte header (type 0xFD, segment 0xB800, offset and
// length of the data, little-endian) and the page bytes. Loading reads the
// file's bytes first and checks every length before it uses a field.
#include "render/screen_image.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "console/error.h"
#include "files/file_services.h"
#include "files/file_set.h"
#include "files/whole_file.h"

namespace tarvel {
namespace {

constexpr std::uint8_t kTypeByte = 0xFD;
constexpr unsigned kSegment = 0xB800;
constexpr std::size_t kHeaderBytes = 7;

// Little-endian 16-bit field at `at`; the caller has checked the length.
unsigned word16(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at])) |
           static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
}

std::array<char, kHeaderBytes> header() {
    return {static_cast<char>(kTypeByte), 0x00, static_cast<char>(0xB8), 0x00, 0x00, 0x00, 0x40};
}

}  // namespace

int loadErrorNumber(LoadOutcome outcome) {
    switch (outcome) {
        case LoadOutcome::NotFound:
            return errors::FileNotFound;
        case LoadOutcome::NotAnImage:
            return errors::BadFileMode;
        case LoadOutcome::Unreadable:
            return errors::PathFileAccess;
        case LoadOutcome::Loaded:
            break;
    }
    return 0;
}

void raiseLoadError(LoadOutcome outcome, int site) {
    if (const int number = loadErrorNumber(outcome); number != 0) raiseError(number, site);
}

std::string screenImageBytes(const Console& con) {
    std::string bytes;
    bytes.reserve(kScreenImageFileBytes);
    auto h = header();
    bytes.append(h.data(), h.size());
    bytes.append(reinterpret_cast<const char*>(con.graphics.data()), con.graphics.size());
    return bytes;
}

bool saveScreenImage(const Console& con, std::string_view path) {
    std::optional<std::filesystem::path> host = hostPathForCreate(path);
    return host && writeFileWhole(*host, screenImageBytes(con));
}

LoadOutcome loadScreenImageBytes(Console& con, std::string_view bytes) {
    if (bytes.size() < kHeaderBytes) return LoadOutcome::NotAnImage;
    if (static_cast<std::uint8_t>(bytes[0]) != kTypeByte) return LoadOutcome::NotAnImage;
    if (word16(bytes, 1) != kSegment) return LoadOutcome::NotAnImage;
    std::size_t offset = word16(bytes, 3);
    std::size_t length = word16(bytes, 5);
    if (offset + length > kPageBytes) return LoadOutcome::NotAnImage;
    if (bytes.size() - kHeaderBytes < length) return LoadOutcome::NotAnImage;
    if (length > 0) std::memcpy(con.graphics.data() + offset, bytes.data() + kHeaderBytes, length);
    touch(con);
    return LoadOutcome::Loaded;
}

LoadOutcome loadScreenImage(Console& con, std::string_view path) {
    std::optional<std::filesystem::path> host = findHostPath(path);
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec)) return LoadOutcome::NotFound;
    // Bytes after the longest possible data are never used, so that is all we read.
    std::optional<std::string> bytes = readFileBytes(*host, kScreenImageFileBytes);
    if (!bytes) return errno == ENOENT ? LoadOutcome::NotFound : LoadOutcome::Unreadable;
    return loadScreenImageBytes(con, *bytes);
}

}  // namespace tarvel
