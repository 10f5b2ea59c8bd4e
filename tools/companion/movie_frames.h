// The frame files of a movie: NAME.MOV, then NAME.1, NAME.2, ... up to the
// first missing number, looked up without regard to case.
#pragma once

#include <string>
#include <vector>

namespace tarvel::tools {

// `first` is the path of NAME.MOV (or of NAME without an extension). Raises
// FileError when NAME.MOV is missing, or when a number is missing while a
// higher-numbered frame exists (a gap in the middle of the movie).
std::vector<std::string> movieFrameFiles(const std::string& first);

// The whole content of a file; raises FileError naming it.
std::string readInputFile(const std::string& path);

}  // namespace tarvel::tools
