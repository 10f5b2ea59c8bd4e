// What a killed run left in a folder: a complete journal is finished (its
// renames redone, its removals made), an incomplete one dropped with the
// files it staged. Only the running user's own journals and temporary files
// are touched, and journals only where no other user can plant files; others
// are left alone and reported once on standard error.
#pragma once

#include <filesystem>
#include <string>

#include "files/folder_lock.h"

namespace tarvel {

// Where the notes on what was left alone go (once each): standard error
// unless set, as the full-screen program does to show them after the screen.
void setLeftAloneNotes(void (*note)(const std::string& line));

// Works in a folder this process has just locked (lockFolder does it before
// anything else in the process can work there).
void finishLeftovers(const FolderLock& lock);

// Takes the folder's lock and finishes what was left there; touches nothing
// while another process holds the lock.
void removeStaleTemporaries(const std::filesystem::path& folder);

}  // namespace tarvel
