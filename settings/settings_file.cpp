// The settings file: 28 lines in field order, numbers in number text form,
// CR LF line ends and one end-of-file byte, scrambled on disk with the file's
// own name as the key source. Loading unscrambles a copy in memory and never
// touches the file; saving builds the scrambled content in memory and writes
// it whole (a symbolic link is followed), so a failure leaves the old file as
// it was.
#include "settings/settings_file.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "console/error.h"
#include "console/number_text.h"
#include "files/file_services.h"
#include "files/file_set.h"
#include "files/whole_file.h"
#include "settings/scrambler.h"

namespace tarvel {

namespace {

constexpr int kLineCount = 28;
constexpr char kEndOfFile = 26;

// Whole lines of a text: each ends at CR LF, a lone CR or LF; the end-of-file
// byte ends the text; a last line without its end still counts.
std::vector<std::string> textLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    bool pending = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == kEndOfFile) break;
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            pending = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending) lines.push_back(current);
    return lines;
}

// A number beyond single precision's range reads as 0, as text without a
// number does, so nothing infinite enters the program.
float singleValue(const std::string& line) {
    double v = readNumber(line);
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return 0;
    return static_cast<float>(v);
}

double doubleValue(const std::string& line) {
    double v = readNumber(line);
    return std::isfinite(v) ? v : 0;
}

}  // namespace

std::string settingsFileText(const Settings& s) {
    std::string text;
    auto line = [&text](const std::string& value) { text += value + "\r\n"; };
    auto number = [&line](float value) { line(singleText(value)); };
    number(s.messageSeconds);
    number(s.displayMode);
    line(doubleText(s.mflux));
    line(s.timeZone);
    number(s.utcOffset);
    line(s.location);
    number(s.latitude);
    number(s.longitude);
    number(s.cutoff1);
    number(s.cutoff2);
    number(s.cutoff3);
    number(s.solarFlux);
    line(s.beepWhenDone);
    line(s.chartKind);
    number(s.frameSeconds);
    number(s.mapBackground);
    number(s.mapPalette);
    line(s.mapPath);
    for (const ColourPair* pair :
         {&s.dataColours, &s.promptColours, &s.textColours, &s.headerColours, &s.footerColours}) {
        number(pair->fg);
        number(pair->bg);
    }
    text += kEndOfFile;
    return text;
}

void loadSettings(Settings& settings) {
    std::optional<std::filesystem::path> host = findHostPath(kSettingsFileName);
    if (!host) raiseError(errors::FileNotFound, site::SettingsOpen);
    std::error_code ec;
    if (std::filesystem::is_directory(*host, ec))
        raiseError(errors::PathFileAccess, site::SettingsOpen);
    std::optional<std::string> content = readFileBytes(*host, kSettingsFileMostBytes);
    if (!content) raiseError(errors::PathFileAccess, site::SettingsOpen);
    if (!settingsFromFileBytes(std::move(*content), settings))
        raiseError(errors::InputPastEnd, site::SettingsRead);
    // Temporary files a killed save or run left behind, in each folder once.
    const std::filesystem::path settingsFolder = host->parent_path();
    removeStaleTemporaries(settingsFolder);
    if (std::optional<std::filesystem::path> maps = findHostPath(settings.mapPath);
        maps && std::filesystem::is_directory(*maps, ec) &&
        !std::filesystem::equivalent(*maps, settingsFolder.empty() ? "." : settingsFolder, ec))
        removeStaleTemporaries(*maps);
}

bool settingsFromFileBytes(std::string bytes, Settings& settings) {
    scrambleText(bytes, kSettingsFileName);
    std::vector<std::string> lines = textLines(bytes);
    if (lines.size() < kLineCount) return false;

    Settings s = settings;
    std::size_t n = 0;
    auto next = [&lines, &n]() -> const std::string& { return lines[n++]; };
    s.messageSeconds = singleValue(next());
    s.displayMode = singleValue(next());
    s.mflux = doubleValue(next());
    s.timeZone = next();
    s.utcOffset = singleValue(next());
    s.location = next();
    s.latitude = singleValue(next());
    s.longitude = singleValue(next());
    s.cutoff1 = singleValue(next());
    s.cutoff2 = singleValue(next());
    s.cutoff3 = singleValue(next());
    s.solarFlux = singleValue(next());
    s.beepWhenDone = next();
    s.chartKind = next();
    s.frameSeconds = singleValue(next());
    s.mapBackground = singleValue(next());
    s.mapPalette = singleValue(next());
    s.mapPath = next();
    for (ColourPair* pair :
         {&s.dataColours, &s.promptColours, &s.textColours, &s.headerColours, &s.footerColours}) {
        pair->fg = singleValue(next());
        pair->bg = singleValue(next());
    }
    settings = s;
    return true;
}

bool saveSettings(const Settings& settings) {
    std::optional<std::filesystem::path> host = hostPathForCreate(kSettingsFileName);
    return host && saveSettingsAt(settings, *host);
}

bool saveSettingsAt(const Settings& settings, const std::filesystem::path& path) {
    std::string content = settingsFileText(settings);
    scrambleText(content, kSettingsFileName);
    return writeFileWhole(path, content);
}

}  // namespace tarvel
