// A folder of the fuzz target's own under the temporary directory, made on
// first use and removed when the process exits.
#pragma once

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace tarvel::fuzz {

// The process's one scratch folder.
inline const std::filesystem::path& scratchFolder() {
    static const TempDir folder(TempDir::Stay);
    return folder.path();
}

}  // namespace tarvel::fuzz
