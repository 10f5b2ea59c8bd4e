// Screen image files: the 16384 bytes of the graphics page behind a 7-byte header.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace tarvel {

inline constexpr std::size_t kScreenImageFileBytes = 16391;

// Unreadable: the file is there but cannot be opened or read.
enum class LoadOutcome { Loaded, NotFound, NotAnImage, Unreadable };

// The error a failed load raises: File not found, Bad file mode (not an
// image), Path/File access error (unreadable); 0 for a load that worked.
int loadErrorNumber(LoadOutcome outcome);
// Raises the error of a failed load at `site`; nothing for a load that worked.
void raiseLoadError(LoadOutcome outcome, int site);

// `path` is a DOS path (mapPath + name). Written whole; false when it cannot
// be written, the old file then untouched.
bool saveScreenImage(const Console& con, std::string_view path);
LoadOutcome loadScreenImage(Console& con, std::string_view path);
// The same test and copy on bytes already read.
LoadOutcome loadScreenImageBytes(Console& con, std::string_view bytes);
std::string screenImageBytes(const Console& con);

}  // namespace tarvel
