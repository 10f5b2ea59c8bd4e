// Reading a settings file from any path, through the program's own loader.
#pragma once

#include <string>

#include "settings/settings.h"

namespace tarvel::tools {

// Raises FileError naming `path` when it is missing or not a settings file,
// or naming the line of a number too large to become a whole number.
Settings readSettingsFile(const std::string& path);

}  // namespace tarvel::tools
