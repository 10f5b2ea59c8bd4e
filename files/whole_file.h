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

// Writes `bytes` to `target` whole: through a temporary file and a rename, or,
// where the folder takes no new file but the target exists and can be written,
// in place. False when the file could not be written or made durable; the old
// one then stays as it was (unless only the last sync failed).
bool writeFileWhole(const std::filesystem::path& target, std::string_view bytes);

// The bytes of a regular file, at most `limit` of them from its start; nullopt
// (errno telling why) when it is missing, cannot be read or is no regular file
// (a FIFO or a device is never waited on).
std::optional<std::string> readFileBytes(const std::filesystem::path& path,
                                         std::size_t limit = std::string::npos);

}  // namespace tarvel
