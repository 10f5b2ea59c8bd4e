// Loading and saving the Settings record to the scrambled settings file.
#pragma once

#include <filesystem>
#include <string>

#include "settings/settings.h"

namespace tarvel {

// Fills every field from TARVELII.DAT in the current directory; raises 53 when
// it is missing and 62 when it holds fewer than 28 lines.
void loadSettings(Settings& settings);
// Writes every field; false when the file could not be written (the old file
// then stays as it was).
bool saveSettings(const Settings& settings);
// The same, to the settings file at `path` (of any name).
bool saveSettingsAt(const Settings& settings, const std::filesystem::path& path);

// The 28 lines of the file, unscrambled, with the end-of-file byte.
std::string settingsFileText(const Settings& settings);
// Fills every field from a settings file's bytes as they lie on disk (scrambled);
// false, leaving `settings` as it was, when they hold fewer than 28 lines.
bool settingsFromFileBytes(std::string bytes, Settings& settings);

}  // namespace tarvel
