// The program's settings file found from the tools, in the program's order.
#include "tools/companion/settings_search.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/data_folders.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace fs = std::filesystem;

// Tries each place in turn and returns at the first hit; a named folder ends the search either
// way, with its file or with FileError. The file system queries take an error_code, so a place
// that cannot be examined counts as lacking the file instead of throwing.
std::optional<std::string> programSettingsFile(const std::optional<std::string>& folder) {
    constexpr const char* kName = "TARVELII.DAT";
    std::error_code ec;
    if (folder) {
        fs::path path = fs::path(*folder) / kName;
        if (!fs::is_directory(*folder, ec))
            throw FileError{"cannot use the folder '" + *folder +
                            "': " + (fs::exists(*folder, ec) ? "not a folder" : "no such folder")};
        if (!fs::exists(path, ec)) throw FileError{"'" + path.string() + "' not found"};
        return path.string();
    }
    // The result is a relative name here, good only while the current folder stays the same.
    if (fs::exists(kName, ec)) return kName;
    const fs::path user = userDataFolder();
    const fs::path installed = installedDataFolder();
    // Seeding comes before the lookup below, which then finds a fresh copy like an old one. If the
    // folder cannot be made, the installed copy is used.
    if (!user.empty() && !installed.empty() && !fs::exists(user / kName, ec) &&
        fs::exists(installed / kName, ec)) {
        std::vector<std::string> notices;
        fs::create_directories(user, ec);
        if (!ec) seedFolder(installed, user, notices);
        for (const std::string& notice : notices)
            std::fprintf(stderr, "notice: %s\n", notice.c_str());
    }
    if (!user.empty() && fs::exists(user / kName, ec)) return (user / kName).string();
    if (!installed.empty() && fs::exists(installed / kName, ec))
        return (installed / kName).string();
    return std::nullopt;
}

}  // namespace tarvel::tools
