// Whether the terminal can run the full screen, asked before the front end
// touches it.
#pragma once

#include <string>

namespace tarvel {

// Why the terminal type `term` cannot run the full screen (unknown, no
// terminal database, or unable to move the cursor); empty when it can.
std::string terminalTypeProblem(const char* term);

// Why standard input and output and $TERM cannot run the full screen; empty
// when they can. Nothing is written to the terminal.
std::string terminalProblem();

// The loaded terminal's string capability `name`; nullptr when it has none or
// `name` is not a string capability.
const char* stringCapability(const char* name);
// The same as a string without its padding marks ("$<5>"); empty when none.
std::string capability(const char* name);

// The loaded terminal's "orig_colors" made empty: the terminal library would
// otherwise send it on coming back from a shell and put back the terminal's
// default palette over the user's.
void dropPaletteReset();

}  // namespace tarvel
