#include "tools/serve/static_files.h"

#include "tools/companion/movie_frames.h"

namespace tarvel::tools {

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
    for (const Entry& e : kTable)
        files[e.path] = {
            e.type, readInputFile(((e.leaflet ? leafletFolder : webFolder) / e.file).string())};
    return files;
}

}  // namespace tarvel::tools
