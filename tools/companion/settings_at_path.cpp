// A settings file read from any path: its bytes go through the program's own
// reading of the settings file.
#include "tools/companion/settings_at_path.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "settings/settings_file.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace fs = std::filesystem;

Settings readSettingsFile(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) throw FileError{"settings file '" + path + "' not found"};
    if (!fs::is_regular_file(path, ec))
        throw FileError{"settings file '" + path + "' is not a file"};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError{"cannot read settings file '" + path + "'"};
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw FileError{"cannot read settings file '" + path + "'"};
    Settings settings;
    if (!settingsFromFileBytes(std::move(bytes), settings))
        throw FileError{"'" + path + "' is not a settings file (fewer than 28 lines)"};
    return settings;
}

}  // namespace tarvel::tools
