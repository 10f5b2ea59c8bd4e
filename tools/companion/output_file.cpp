// Whole-or-nothing output through a temporary file and a rename.
#include "tools/companion/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "files/file_set.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace fs = std::filesystem;

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void writeOutputFile(const std::string& path,
                     const std::function<bool(int fd, std::string& why)>& write) {
    std::string why;
    if (path == "-") {
        if (!write(STDOUT_FILENO, why))
            throw FileError{"cannot write standard output" + (why.empty() ? "" : ": " + why)};
        return;
    }
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw FileError{"cannot write '" + path + "': it is a directory"};
    fs::path target(path);
    fs::path dir = target.parent_path();
    std::string pattern = ((dir.empty() ? fs::path(".") : dir) /
                           (std::string(kTemporaryPrefix) + target.filename().string() + ".XXXXXX"))
                              .string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) throw FileError{"cannot write '" + path + "': " + std::strerror(errno)};
    // The file gets the permissions a newly created file would have.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    bool ok = write(fd, why);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && std::rename(pattern.c_str(), path.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        throw FileError{"cannot write '" + path + "'" + (why.empty() ? "" : ": " + why)};
    }
}

}  // namespace tarvel::tools
