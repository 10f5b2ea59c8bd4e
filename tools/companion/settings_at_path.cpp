// A settings file read from any path: its bytes go through the program's own
// reading of the settings file.
#include "tools/companion/settings_at_path.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "files/whole_file.h"
#include "settings/settings_file.h"
#include "tools/companion/input_files.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace fs = std::filesystem;

namespace {

// The numeric lines the tools turn into whole numbers, with the largest
// magnitude that stays inside an int after the tools' scaling.
struct WholeLine {
    // Serves only the error message; the value tested is reached through the member pointer, so
    // one loop can cover unrelated fields.
    int line;
    float Settings::*field;
    double limit;
};

// Held as a double because a float cannot represent 2147483647 and would round it up to
// 2147483648, which does not fit an int.
constexpr double kIntLimit = 2147483647.0;

void checkRanges(const Settings& s, const std::string& path) {
    static const WholeLine kLines[] = {
        {1, &Settings::messageSeconds, kIntLimit}, {2, &Settings::displayMode, kIntLimit},
        {5, &Settings::utcOffset, kIntLimit},      {15, &Settings::frameSeconds, kIntLimit / 100},
        {16, &Settings::mapBackground, kIntLimit}, {17, &Settings::mapPalette, kIntLimit},
    };
    auto refuse = [&path](int line) {
        throw FileError{"settings file '" + path + "' line " + std::to_string(line) +
                        ": the value is out of range"};
    };
    // Limits bound the magnitude, so negative values are held to the same range. For frameSeconds
    // the limit is 21474836.47: 30000000 is refused, since a hundred times that overflows an int.
    for (const WholeLine& w : kLines)
        if (std::fabs(static_cast<double>(s.*w.field)) > w.limit) refuse(w.line);
    // Colours take two lines a pair, foreground then background, in the order of the list:
    // dataColours on 19 and 20, up to footerColours on 27 and 28. Reordering the list would make
    // the errors name the wrong lines.
    int line = 19;
    for (const ColourPair* pair :
         {&s.dataColours, &s.promptColours, &s.textColours, &s.headerColours, &s.footerColours}) {
        if (std::fabs(static_cast<double>(pair->fg)) > kIntLimit) refuse(line);
        if (std::fabs(static_cast<double>(pair->bg)) > kIntLimit) refuse(line + 1);
        line += 2;
    }
}

}  // namespace

Settings readSettingsFile(const std::string& path) {
    // With an error code the filesystem checks return false instead of throwing their own
    // exception, so a path that cannot be examined still ends in a FileError.
    std::error_code ec;
    if (!fs::exists(path, ec)) throw FileError{"settings file '" + path + "' not found"};
    if (!fs::is_regular_file(path, ec))
        throw FileError{"settings file '" + path + "' is not a file"};
    std::optional<std::string> bytes = readFileBytes(path, kSettingsFileMostBytes);
    if (!bytes)
        throw FileError{"cannot read settings file '" + path + "': " + std::strerror(errno)};
    // Noted only once the bytes are in hand, but before they are parsed.
    noteInput(path);
    Settings settings;
    if (!settingsFromFileBytes(std::move(*bytes), settings))
        throw FileError{"'" + path + "' is not a settings file (fewer than 28 lines)"};
    checkRanges(settings, path);
    return settings;
}

}  // namespace tarvel::tools
