// Putting the terminal back as it was on every way out: the normal end,
// exit(), termination and crash signals. Signal handlers may only make
// async-signal-safe calls, so the bytes that put the terminal back and its
// saved modes are prepared beforehand.
#pragma once

#include <string_view>

namespace tarvel {

// The id of the kitty picture the front end shows (taken away on leaving).
inline constexpr int kPictureId = 1983;

// Writes to standard output past its buffer (flushed first).
void writeAll(std::string_view bytes);

// The terminal's modes as they are now, to put back.
void saveTerminalModes();
// The bytes a signal writes; with `kittyPicture` they delete the picture too.
void prepareResetBytes(bool kittyPicture);
// From now on every way out puts the terminal back.
void startRestoring();
// The terminal is the front end's (and is put back on the way out).
bool restoring();
// Puts the terminal back now (the library's own end) when it is the front
// end's; restoring stops until reenterTerminal.
void leaveTerminal();
// After a shell: the program's modes again, and restoring again.
void reenterTerminal();
// The front end is gone: the handlers are removed.
void stopRestoring();
// Alt was sent with the eighth bit before the front end asked for Esc: put
// back on leaving (and the Esc mode asked for again on reentering).
void setAltModeToRestore(bool restore);
// In a child: the signals the front end catches, at their defaults.
void defaultRestoreSignals();

}  // namespace tarvel
