// The one error type: a numbered error raised where a failure happens and caught
// only by the trap in the shell (and the movie player's resume at its frame load).
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

struct TarvelError {
    int number;  // error number (errors::FileNotFound, ...)
    int site;    // the operation that failed
};

// The error numbers the program raises (their texts are in errorText).
namespace errors {
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int InputPastEnd = 62;
inline constexpr int PathFileAccess = 75;
}  // namespace errors

// Sites of the operations that can raise. 83 is the movie player's frame load.
namespace site {
inline constexpr int SettingsOpen = 10;
inline constexpr int SettingsRead = 11;
inline constexpr int WorldPicture = 20;
inline constexpr int ColourPicture = 30;
inline constexpr int CommandInterpreter = 40;
inline constexpr int MovieFrame = 83;
}  // namespace site

[[noreturn]] inline void raiseError(int number, int site) {
    throw TarvelError{number, site};
}

// The error trap resumes only a failed frame load of the movie player.
bool isResumable(const TarvelError& error);

// Standard text of an error number ("Unprintable error" for unknown numbers).
std::string_view errorText(int number);

// The process ends: exitProgram (status 0) or the fatal report. Thrown so that
// the end is observable in-process; main() turns it into the exit status.
struct ProgramEnded {
    int status;
    std::string report = {};     // the fatal report's lines, for after the full screen
    TarvelError error = {0, 0};  // what ended it, for a fatal report
};

}  // namespace tarvel
