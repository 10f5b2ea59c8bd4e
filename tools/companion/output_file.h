// Output written whole or not at all where the target is a regular file: the
// content goes to a temporary file in the target's directory, which is renamed
// over the target only when every byte is written; on failure the temporary
// file is removed and an existing target stays as it was. A symbolic link is
// written through to the file it names, unless another user made it in a
// shared sticky folder, and the replaced file keeps its mode and owner. A
// device, a FIFO or a socket is written directly, never replaced. A file the
// user may not write, one with no write permission at all, and one the tool
// has read as its input are refused. "-" writes to standard output.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace tarvel::tools {

// `write` gets an open descriptor and returns false (with `why` filled) on
// failure. Raises FileError naming `path` when the output cannot be made.
void writeOutputFile(const std::string& path,
                     const std::function<bool(int fd, std::string& why)>& write);

// Writes all of `bytes` to `fd`; false on a write error.
bool writeAll(int fd, const std::string& bytes);

}  // namespace tarvel::tools
