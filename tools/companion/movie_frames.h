// The frame files of a movie: NAME.MOV, then NAME.1, NAME.2, ... up to the
// first missing number, looked up without regard to case.
#pragma once

#include <string>
#include <vector>

namespace tarvel::tools {

// `first` is the path of NAME.MOV (or of NAME without an extension). Raises
// FileError (repeating `first` as given) when NAME.MOV is missing, or when a
// number is missing while a higher-numbered frame exists (a gap in the middle
// of the movie); UsageError when `first` names a map (NAME.MAP).
std::vector<std::string> movieFrameFiles(const std::string& first);

// The content of a map, frame or picture file (at most a byte more than a
// screen image; never a FIFO or device), noted as an input; raises FileError
// naming it with the reason.
std::string readInputFile(const std::string& path);

// The file `given` names, spelled as it is on disk: the name as given when it
// exists, else the one entry of its folder whose name is the same without
// regard to case; a name without an extension also stands for NAME.MAP.
// Raises FileError repeating `given` when there is none.
std::string findMapFile(const std::string& given);

}  // namespace tarvel::tools
