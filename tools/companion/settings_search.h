// The settings file a companion tool reads when none is named: the one the
// program itself would work with.
#pragma once

#include <optional>
#include <string>

namespace tarvel::tools {

// With `folder` (-C DIR), DIR/TARVELII.DAT, which must exist. Otherwise
// TARVELII.DAT of the current folder; else of the user's folder (made and
// given the installed files it lacks the first time, as the program does);
// else the installed copy, only read. nullopt when there is none at all.
// Raises FileError when the named folder holds no settings file.
std::optional<std::string> programSettingsFile(const std::optional<std::string>& folder);

}  // namespace tarvel::tools
