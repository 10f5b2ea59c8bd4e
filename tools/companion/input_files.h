// The files a tool has read, by device and inode, so that no output of the
// tool is written over one of them (through a link or under another name).
#pragma once

#include <string>

namespace tarvel::tools {

// Notes `path` (its links followed) as one of the tool's inputs.
void noteInput(const std::string& path);

// Raises FileError naming both when `output` (its links followed) is a file
// the tool has read.
void refuseOwnInput(const std::string& output);

}  // namespace tarvel::tools
