// Files written whole or not at all: the bytes go to a temporary file in the
// target's folder, which is synced and renamed over the target. Temporary
// files are named kTemporaryPrefix + the target's name + "." + six random
// characters, which no DOS name can be, so the program's lists never show
// them and a later start can find and remove those a killed run left behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

// The file a write to `target` really changes: a symbolic link is followed to
// the file it names (which need not exist yet).
std::filesystem::path resolvedTarget(const std::filesystem::path& target);

// Writes `bytes` to `target` whole: through a temporary file and a rename, or,
// where the folder takes no new file but the target exists and can be written,
// in place. False when the file could not be written or made durable; the old
// one then stays as it was (unless only the last sync failed).
bool writeFileWhole(const std::filesystem::path& target, std::string_view bytes);

// The bytes of a file (not a folder), at most `limit` of them from its start;
// nullopt when it is missing or cannot be read.
std::optional<std::string> readFileBytes(const std::filesystem::path& path,
                                         std::size_t limit = std::string::npos);

}  // namespace tarvel
