// The one-line description file of a map or movie: the description, CR LF and
// the end-of-file byte; read back as its first line.
#include <filesystem>

#include "files/file_services.h"
#include "files/whole_file.h"
#include "screens/catalog.h"

namespace tarvel {

namespace {
// Only a description's first line counts, and it is far shorter than this.
constexpr std::size_t kDescriptionMostBytes = 4096;

std::string descriptionBytes(const std::string& description) {
    return description + "\r\n\x1A";
}
}  // namespace

bool writeDescriptionFile(const std::string& path, const std::string& description) {
    std::optional<std::filesystem::path> host = hostPathForCreate(path);
    return host && writeFileWhole(*host, descriptionBytes(description));
}

bool stageDescriptionFile(FileSet& staged, const std::string& path,
                          const std::string& description) {
    std::optional<std::filesystem::path> host = hostPathForCreate(path);
    return host && stageFile(staged, *host, descriptionBytes(description));
}

std::string readDescriptionFile(const std::string& path) {
    auto host = findHostPath(path);
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec)) return "";
    std::string bytes = readFileBytes(*host, kDescriptionMostBytes).value_or("");
    // The line ends at its carriage return; a file without one ends at the
    // end-of-file byte that closing a text file adds.
    std::size_t end = bytes.find_first_of(std::string_view("\r\x1A", 2));
    return end == std::string::npos ? bytes : bytes.substr(0, end);
}

}  // namespace tarvel
