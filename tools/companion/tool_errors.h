// The two ways a companion tool stops early: a bad command line (exit status
// 2) and a file that cannot be read or written (exit status 1). Each carries
// the message printed after the tool's name.
#pragma once

#include <string>

namespace tarvel::tools {

struct UsageError {
    std::string message;
};

struct FileError {
    std::string message;
};

inline constexpr int kExitFileError = 1;
inline constexpr int kExitUsage = 2;

}  // namespace tarvel::tools
