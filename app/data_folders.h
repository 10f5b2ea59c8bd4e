// Where the program's files are: the working folder chosen at start, the
// user's own folder and the installed data folder beside the executable.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvel {

// A folder marks itself as the program's own with any of these.
inline constexpr const char* kProgramFiles[] = {"TARVELII.DAT", "WORLD1.PIC", "WORLD2.PIC"};

// $XDG_DATA_HOME/tarvel2 (an absolute XDG_DATA_HOME only), else
// $HOME/.local/share/tarvel2; empty when neither is known.
std::filesystem::path userDataFolder(const char* xdgDataHome, const char* home);
// The same from this process's environment (HOME from the password file when unset).
std::filesystem::path userDataFolder();

// share/tarvel2 beside the bin/ folder that holds `executable`; empty when
// there is no such folder.
std::filesystem::path installedDataFolder(const std::filesystem::path& executable);
// The same for this process's own executable.
std::filesystem::path installedDataFolder();

// The places the working folder is chosen from.
struct FolderPlaces {
    std::filesystem::path named;      // --folder; empty when not given
    std::filesystem::path current;    // the current folder
    std::filesystem::path user;       // userDataFolder()
    std::filesystem::path installed;  // installedDataFolder(); may be empty
};

struct WorkingFolder {
    std::filesystem::path folder;
    std::vector<std::string> copied;   // installation files put in the user's folder
    std::vector<std::string> notices;  // for standard error before the full screen
};

// The working folder cannot be used; the message is one line.
struct FolderError {
    std::string message;
};

// The named folder; else the current folder if it holds a program file; else
// the user's folder, made if need be and given each installation file it
// lacks (never one that is there; a copy that fails is a notice). Raises
// FolderError when the named folder is not one, or the user's cannot be made
// or is missing with no installation files to put in it.
WorkingFolder chooseWorkingFolder(const FolderPlaces& places);

// Copies each file of `from` that `to` lacks into `to`; gives their names, and
// a notice in `notices` for each copy that failed (nothing is left of it).
std::vector<std::string> seedFolder(const std::filesystem::path& from,
                                    const std::filesystem::path& to,
                                    std::vector<std::string>& notices);

}  // namespace tarvel
