// Where a tool takes WORLD1.PIC and WORLD2.PIC from when it is not told.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvel::tools {

// The folders looked in, in order: the settings file's folder (when one is
// given), the current folder, the user's folder, the installed data folder.
// Empty folders are left out and each folder comes once.
std::vector<std::filesystem::path> pictureFolders(const std::optional<std::string>& settingsFile,
                                                  const std::filesystem::path& user,
                                                  const std::filesystem::path& installed);

// The first of `folders` that holds `pictureName`; raises FileError naming
// where it looked when none does.
std::string folderHolding(const std::vector<std::filesystem::path>& folders,
                          const std::string& pictureName);

// folderHolding over pictureFolders of this process's user and installed folders.
std::string worldPicturesFolder(const std::optional<std::string>& settingsFile,
                                const std::string& pictureName);

}  // namespace tarvel::tools
