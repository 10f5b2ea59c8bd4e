// A fresh temporary directory for one test, removed afterwards; optionally the
// current directory while the test runs (the old one is restored).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tests/support/file_bytes.h"

namespace tarvel::testing {

// Makes a uniquely named directory in the constructor and deletes it with all its contents in the
// destructor, so each test starts from an empty folder. write() and read() take names relative to
// that directory, whether or not it was entered. Copying is disabled because two owners would both
// delete the same tree.
class ScratchDir {
  public:
    explicit ScratchDir(bool enter = false) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvel-settings-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        if (enter) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~ScratchDir() {
        std::error_code ec;
        // An empty previous_ means the directory was never entered. Errors go to ec because a
        // destructor must not throw.
        if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::path p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string read(const std::string& relative) const { return fileBytes(path_ / relative); }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace tarvel::testing
