// The clean-up of a folder of fuzzed names and journals, inside a folder with
// a file of its own beside it: whatever the journals say, nothing outside the
// folder changes, and no file other than ours is removed unless a complete
// journal names it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "files/journal.h"
#include "files/leftovers.h"
#include "files/whole_file.h"
#include "tests/fuzz/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Input: entries separated by NUL bytes, each "name\x01bytes"; a name starting
// with "~" stands for kTemporaryPrefix, "~J" for a journal's name.
std::string entryName(std::string name) {
    using namespace tarvel;
    if (name.starts_with("~J"))
        return std::string(kTemporaryPrefix) + std::string(kJournalTag) + "." +
               (name.substr(2) + "AAAAAA").substr(0, 6);
    if (name.starts_with("~")) return std::string(kTemporaryPrefix) + name.substr(1);
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel;
    const fs::path& root = fuzz::scratchFolder();
    const fs::path folder = root / "maps", outside = root / "OUTSIDE";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    { std::ofstream(outside, std::ios::binary | std::ios::trunc) << "keep"; }

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::set<std::string> named;  // names a complete journal may rename over or remove
    std::set<std::string> made;
    for (std::size_t start = 0, n = 0; start < input.size() && n < 32; ++n) {
        std::size_t end = input.find('\0', start);
        if (end == std::string::npos) end = input.size();
        const std::string entry = input.substr(start, end - start);
        start = end + 1;
        const std::size_t cut = entry.find('\x01');
        const std::string name = entryName(entry.substr(0, cut));
        const std::string bytes = cut == std::string::npos ? "" : entry.substr(cut + 1);
        if (!isBareName(name) || name.size() > 200) continue;
        std::ofstream out(folder / name, std::ios::binary);
        if (!out) continue;
        out << bytes;
        made.insert(name);
        if (isJournalName(name))
            if (std::optional<Journal> j = readJournal(bytes)) {
                for (const auto& r : j->renames) named.insert(r.second);
                for (const auto& d : j->removals) named.insert(d);
            }
    }
    removeStaleTemporaries(folder);

    if (readFileBytes(outside) != "keep") __builtin_trap();
    for (const std::string& name : made)
        if (!name.starts_with(kTemporaryPrefix) && named.count(name) == 0 &&
            !fs::exists(folder / name, ec))
            __builtin_trap();
    for (const auto& e : fs::directory_iterator(root, ec)) {
        const std::string name = e.path().filename().string();
        if (name != "maps" && name != "OUTSIDE") __builtin_trap();
    }
    return 0;
}
