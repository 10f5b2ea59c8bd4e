// An open folder and the work the file layer does on names in it: every name
// here is a bare name in that folder, so that nothing reaches outside it
// whatever the folder's own path holds.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

class OpenFolder {
  public:
    OpenFolder() = default;
    // The folder at `path` (empty for the current one); nullopt when it cannot be opened.
    static std::optional<OpenFolder> open(const std::filesystem::path& path);
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    OpenFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::filesystem::path path_;
};

// The entry `name` as lstat shows it; nullopt when it is not there (or cannot be seen).
std::optional<struct stat> entryInfo(int folder, const std::string& name);
// The permission bits a new file gets.
mode_t newFileMode();

// Writes `bytes` to a new file kTemporaryPrefix + `forName` + ".XXXXXX" with
// `mode`, synced when `sync`; its name, or nullopt.
// `cannotCreate` tells whether the folder takes no new file; `leftBehind`,
// whether a file that failed could not be removed (it may hold all the bytes).
std::optional<std::string> writeTemporary(int folder, std::string_view forName,
                                          std::string_view bytes, mode_t mode, bool sync,
                                          bool* cannotCreate = nullptr, bool* leftBehind = nullptr);
// Overwrites the regular file `name` in place and syncs it.
bool writeInPlace(int folder, const std::string& name, std::string_view bytes);
// A regular file's bytes (a symbolic link is not followed); nullopt when it
// is not one, cannot be read or holds more than `limit` bytes.
std::optional<std::string> readEntry(int folder, const std::string& name,
                                     std::size_t limit = std::string::npos);
bool syncFolder(int folder);
// Syncs an existing file by name.
bool syncEntry(int folder, const std::string& name);

}  // namespace tarvel
