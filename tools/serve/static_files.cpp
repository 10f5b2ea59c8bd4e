/*
 * Reads the page's files into memory once and hands them back keyed by request path, each with its
 * content type. The table in loadStaticFiles is the whole list: a file not named there is not
 * served, and one that is named but cannot be read stops the load with a FileError.
 */
#include "tools/serve/static_files.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "files/whole_file.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace {

// The page's files are small; Leaflet's module is the largest, under 1 MB.
constexpr std::size_t kMostStaticBytes = 4 << 20;

std::string staticFileBytes(const std::filesystem::path& path) {
    // Asking for one byte more than the limit tells a file of exactly 4194304 bytes, which is
    // accepted, from a longer one, which is refused below.
    std::optional<std::string> bytes = readFileBytes(path, kMostStaticBytes + 1);
    if (!bytes) throw FileError{"cannot read '" + path.string() + "': " + std::strerror(errno)};
    if (bytes->size() > kMostStaticBytes)
        throw FileError{"'" + path.string() + "' is larger than a page's file may be"};
    return *bytes;
}

}  // namespace

std::map<std::string, StaticFile> loadStaticFiles(const std::filesystem::path& webFolder,
                                                  const std::filesystem::path& leafletFolder) {
    struct Entry {
        const char* path;
        bool leaflet;
        const char* file;
        const char* type;
    };
    static constexpr Entry kTable[] = {
        {"/", false, "index.html", "text/html; charset=utf-8"},
        {"/app.js", false, "app.js", "text/javascript; charset=utf-8"},
        {"/projection.js", false, "projection.js", "text/javascript; charset=utf-8"},
        {"/style.css", false, "style.css", "text/css; charset=utf-8"},
        {"/leaflet/leaflet.esm.js", true, "leaflet.esm.js", "text/javascript; charset=utf-8"},
        {"/leaflet/leaflet.css", true, "leaflet.css", "text/css; charset=utf-8"},
    };
    std::map<std::string, StaticFile> files;
    // The leaflet flag picks the folder, and the request path need not match the file's place on
    // disk.
    for (const Entry& e : kTable)
        files[e.path] = {e.type, staticFileBytes((e.leaflet ? leafletFolder : webFolder) / e.file)};
    return files;
}

}  // namespace tarvel::tools
