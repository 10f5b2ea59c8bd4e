// The inputs a tool has read.
#include "tools/companion/input_files.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <utility>

#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace {

// Remembers the files read by device and inode, so that an output is matched by identity and not
// by name. noteInput must have run for a file before refuseOwnInput can refuse it; the mutex
// guards the map in both.
std::mutex mutex;
std::map<std::pair<dev_t, ino_t>, std::string> inputs;

}  // namespace

void noteInput(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return;
    std::lock_guard<std::mutex> guard(mutex);
    // A file noted again keeps its first name.
    inputs.emplace(std::pair(info.st_dev, info.st_ino), path);
}

void refuseOwnInput(const std::string& output) {
    struct stat info {};
    // An output that does not exist yet ends here.
    if (::stat(output.c_str(), &info) != 0) return;
    std::lock_guard<std::mutex> guard(mutex);
    auto found = inputs.find({info.st_dev, info.st_ino});
    if (found == inputs.end()) return;
    throw FileError{"cannot write '" + output + "': it is the input '" + found->second +
                    "'; the old file stays"};
}

}  // namespace tarvel::tools
