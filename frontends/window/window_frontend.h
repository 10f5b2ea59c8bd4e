// The window front end: the console in a window of its own (SDL2), the exact
// pages at the 4:3 shape or with doubled rows, keys, and the tones as sound.
#pragma once

#include <memory>

#include "console/frontend.h"

namespace tarvel {

// Opens the window on the display. Only one may live at a time. Throws
// std::runtime_error when no window can be opened. With `doubledRows` the
// pages show 400 rows (each page row twice) rather than the 4:3 shape; the
// picture and glyph modes are the terminal's.
std::unique_ptr<FrontEnd> makeWindowFrontEnd(const FrontEndOptions& options);

}  // namespace tarvel
