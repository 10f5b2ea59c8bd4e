// Screen image files: the 16384 bytes of the graphics page behind a 7-byte header.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace tarvel {

inline constexpr std::size_t kScreenImageFileBytes = 16391;

// Unreadable: the file is there but cannot be opened or read.
enum class LoadOutcome { Loaded, NotFound, NotAnImage, Unreadable };

// `path` is a DOS path (mapPath + name). Written whole; false when it cannot
// be written, the old file then untouched.
bool saveScreenImage(const Console& con, std::string_view path);
LoadOutcome loadScreenImage(Console& con, std::string_view path);
// The same test and copy on bytes already read.
LoadOutcome loadScreenImageBytes(Console& con, std::string_view bytes);
std::string screenImageBytes(const Console& con);

}  // namespace tarvel
