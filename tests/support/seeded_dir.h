// A temporary directory (not entered) holding a copy of the installation
// files, for running the program in.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace tarvel {

class SeededDir : public TempDir {
  public:
    SeededDir() : TempDir(Stay) {
        for (const auto& f :
             std::filesystem::directory_iterator(std::string(TARVEL_SOURCE_DIR) + "/install"))
            std::filesystem::copy_file(f.path(), path() / f.path().filename());
    }
};

}  // namespace tarvel
