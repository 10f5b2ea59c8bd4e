// The bytes of a file a test wrote or a program made; empty when it is
// missing or cannot be read.
#pragma once

#include <filesystem>
#include <string>

#include "files/whole_file.h"

namespace tarvel {

inline std::string fileBytes(const std::filesystem::path& path) {
    return readFileBytes(path).value_or(std::string());
}

}  // namespace tarvel
