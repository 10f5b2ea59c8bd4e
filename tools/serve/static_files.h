// The page's files: a fixed table from request path to file, read whole at
// start, so that no request path ever reaches the file system.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace tarvel::tools {

struct StaticFile {
    std::string type;  // Content-Type
    std::string body;
};

// The page's own files from `webFolder` and Leaflet's from `leafletFolder`;
// raises FileError naming the first file that cannot be read.
std::map<std::string, StaticFile> loadStaticFiles(const std::filesystem::path& webFolder,
                                                  const std::filesystem::path& leafletFolder);

}  // namespace tarvel::tools
