/*
 * Finds the folders the program may use and settles on one, filling the user's own from the
 * installed files. The lookup functions give an empty path for "not known", and
 * chooseWorkingFolder takes all the candidates in one FolderPlaces, so it reads no environment
 * itself. Only the user's folder is made or written to; a named or current folder is returned as
 * it is. A choice that cannot be made is thrown as FolderError, while a failed copy becomes a
 * notice and the start goes on.
 */
#include "app/data_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace tarvel {

namespace fs = std::filesystem;

fs::path userDataFolder(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is passed over, not joined to the current folder, and the home rule
    // applies.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / "tarvel2";
    if (home != nullptr && home[0] != '\0') return fs::path(home) / ".local/share/tarvel2";
    return {};
}

fs::path userDataFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        // The entry belongs to the C library and a later password lookup may overwrite it, so the
        // path is built from it straight away. With no entry, only XDG_DATA_HOME can still give a
        // folder.
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    return userDataFolder(std::getenv("XDG_DATA_HOME"), home);
}

fs::path installedDataFolder(const fs::path& executable) {
    std::error_code ec;
    // For /usr/bin/tarvel this goes up twice, to /usr, and gives /usr/share/tarvel2.
    fs::path folder = executable.parent_path().parent_path() / "share" / "tarvel2";
    if (!fs::is_directory(folder, ec)) return {};
    return folder.lexically_normal();
}

fs::path installedDataFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return installedDataFolder(self);
}

namespace {

// An empty folder would make these names relative to the current one, so a path that may be empty
// is tested before the call.
bool holdsProgramFile(const fs::path& folder) {
    std::error_code ec;
    return std::any_of(std::begin(kProgramFiles), std::end(kProgramFiles),
                       [&](const char* name) { return fs::exists(folder / name, ec); });
}

}  // namespace

std::vector<std::string> seedFolder(const fs::path& from, const fs::path& to,
                                    std::vector<std::string>& notices) {
    std::vector<std::string> copied;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(from, ec))
        if (e.is_regular_file(ec)) files.push_back(e.path());
    // Directory order is unspecified; sorting gives the copies and notices a fixed order.
    std::sort(files.begin(), files.end());
    for (const fs::path& source : files) {
        fs::path target = to / source.filename();
        // symlink_status does not follow links, so even a dangling link counts as there. Without
        // this test the rename below would replace what the user has.
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        // Copied under a temporary name first, so a failed copy leaves nothing
        // that looks like the file.
        fs::path partial = to / ("." + source.filename().string() + ".part");
        fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
        // copy_file brings the source's permissions along, so a read-only installed file would
        // otherwise give the user a copy that cannot be written.
        if (!ec)
            fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ec);
        if (!ec) fs::rename(partial, target, ec);
        if (ec) {
            // Removal gets its own code so the notice still tells why the copy failed.
            std::error_code ignored;
            fs::remove(partial, ignored);
            notices.push_back("cannot copy '" + source.string() + "' to '" + to.string() +
                              "': " + ec.message());
            ec.clear();
            continue;
        }
        copied.push_back(source.filename().string());
    }
    return copied;
}

WorkingFolder chooseWorkingFolder(const FolderPlaces& places) {
    WorkingFolder w;
    std::error_code ec;
    if (!places.named.empty()) {
        if (!fs::is_directory(places.named, ec))
            throw FolderError{"cannot use the folder '" + places.named.string() + "': " +
                              (fs::exists(places.named, ec) ? "not a folder" : "no such folder")};
        w.folder = places.named;
        return w;
    }
    if (holdsProgramFile(places.current)) {
        w.folder = places.current;
        return w;
    }
    if (places.user.empty())
        throw FolderError{"no working folder: HOME is not set (give --folder DIR)"};
    // The user's folder is made only when there are files to put in it.
    const bool installedFiles = !places.installed.empty() && holdsProgramFile(places.installed);
    if (!installedFiles && !fs::exists(places.user, ec))
        throw FolderError{"'TARVELII.DAT' not found: the current folder '" +
                          places.current.string() + "' holds none, '" + places.user.string() +
                          "' does not exist and no installed files were found to put in it "
                          "(give --folder DIR)"};
    fs::create_directories(places.user, ec);
    if (ec || !fs::is_directory(places.user, ec))
        throw FolderError{"cannot make the folder '" + places.user.string() +
                          "': " + (ec ? ec.message() : std::string("not a folder"))};
    w.folder = places.user;
    if (places.installed.empty()) {
        if (!holdsProgramFile(places.user))
            w.notices.push_back("no installation files found to put in '" + places.user.string() +
                                "'");
        return w;
    }
    // Not only for a new folder: a file the user deleted comes back at the next start, while
    // changed ones stay.
    w.copied = seedFolder(places.installed, places.user, w.notices);
    return w;
}

}  // namespace tarvel
