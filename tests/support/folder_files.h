// A folder's entries as names and bytes, to compare whole folders before and
// after a save: a link shows as "-> " and what it names, anything that is not
// a regular file as "<not a file>".
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "files/whole_file.h"

namespace tarvel {

using FolderFiles = std::map<std::string, std::string>;

inline FolderFiles folderFiles(const std::filesystem::path& dir) {
    FolderFiles out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out[e.path().filename().string()] =
            std::filesystem::is_symlink(e.symlink_status())
                ? "-> " + std::filesystem::read_symlink(e.path()).string()
                : readFileBytes(e.path()).value_or("<not a file>");
    return out;
}

// Writes each file as it is, names of the program's own temporary files too.
inline void fillFolder(const std::filesystem::path& dir, const FolderFiles& files) {
    for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
}

}  // namespace tarvel
