// File services on the host file system, with the DOS conventions the program
// relies on: "\" or "/" separate directories, a leading drive letter is dropped,
// names are compared without regard to case, "*" and "?" match as in DOS.
// They never raise: failure is reported through the flag (lastCallFailed).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

// The existing host path for a DOS path, matching every component without
// regard to case; nullopt when there is none.
std::optional<std::filesystem::path> findHostPath(std::string_view dosPath);
// The host path to create a file at: the existing file of that name in any
// case, or a new name in an existing (case-blind) directory; nullopt when the
// directory does not exist.
std::optional<std::filesystem::path> hostPathForCreate(std::string_view dosPath);

// While one is open, the names of one directory are listed once and kept up to
// date as files are created there through hostPathForCreate, so that looking
// up names there costs no listing: a run of many new frames grows linearly.
// Lookups are as without it, except for names others create meanwhile in
// another case. `dosDirectory` is a DOS path prefix ending in a separator, or
// empty for the current directory.
class FolderCatalog {
  public:
    explicit FolderCatalog(std::string_view dosDirectory);
    ~FolderCatalog();
    FolderCatalog(const FolderCatalog&) = delete;
    FolderCatalog& operator=(const FolderCatalog&) = delete;
};

// How many times the file services have read a folder's names.
long folderReadings();

int countMatches(std::string_view pattern);
// slots[0] holds the pattern; slots 1.. receive names blank-padded to 12.
void readMatchNames(std::vector<std::string>& slots);
long matchSize(std::string_view pattern);
bool lastCallFailed();

}  // namespace tarvel
