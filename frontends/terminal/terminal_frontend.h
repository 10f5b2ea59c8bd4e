// The terminal front end: shows the console in the terminal it runs in, reads
// its keys, and restores the terminal on every way out.
#pragma once

#include <memory>

#include "console/frontend.h"

namespace tarvel {

// Takes over the terminal on standard input and output. Only one may live at a
// time. Throws std::runtime_error when the terminal cannot be used (or a
// picture or glyph mode it would use is not known).
std::unique_ptr<FrontEnd> makeTerminalFrontEnd(const FrontEndOptions& options);

}  // namespace tarvel
