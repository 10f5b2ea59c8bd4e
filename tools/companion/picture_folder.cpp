/*
 * Finds the folder that holds a named picture by trying a list of candidates in order: the
 * settings file's folder, the current one, the user's and the installed one. The first folder with
 * the picture wins, so the order sets which copy is used. If none has it, the error names the
 * places tried.
 */
#include "tools/companion/picture_folder.h"

#include <algorithm>
#include <system_error>

#include "app/data_folders.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {

namespace fs = std::filesystem;

std::vector<fs::path> pictureFolders(const std::optional<std::string>& settingsFile,
                                     const fs::path& user, const fs::path& installed) {
    std::vector<fs::path> folders;
    auto add = [&](fs::path folder) {
        if (folder.empty()) return;
        // Paths are compared as written, so two spellings of one folder both stay in the list.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    };
    if (settingsFile) {
        fs::path parent = fs::path(*settingsFile).parent_path();
        add(parent.empty() ? fs::path(".") : parent);
    }
    add(".");
    add(user);
    add(installed);
    return folders;
}

std::string folderHolding(const std::vector<fs::path>& folders, const std::string& pictureName) {
    std::error_code ec;
    // The error code keeps a folder that cannot be examined from raising an exception; it counts
    // as not holding the picture.
    for (const fs::path& folder : folders)
        if (fs::exists(folder / pictureName, ec)) return folder.string();
    // The list must not be empty; pictureFolders ensures that by adding the current folder. For
    // ".", "/a" and "/b" the text reads './P' not found, nor in '/a', '/b'.
    std::string message = "'" + (folders.front() / pictureName).string() + "' not found";
    for (std::size_t i = 1; i < folders.size(); ++i)
        message += (i == 1 ? ", nor in '" : "', '") + folders[i].string();
    if (folders.size() > 1) message += "'";
    throw FileError{message + " (give --pictures DIR)"};
}

std::string worldPicturesFolder(const std::optional<std::string>& settingsFile,
                                const std::string& pictureName) {
    return folderHolding(pictureFolders(settingsFile, userDataFolder(), installedDataFolder()),
                         pictureName);
}

}  // namespace tarvel::tools
