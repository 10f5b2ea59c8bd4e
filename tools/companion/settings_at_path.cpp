// The loader reads TARVELII.DAT in the current directory (the name is also the
// key of the scrambling), so the file is copied under that name into a fresh
// temporary directory, loaded there, and the directory removed again. The
// current directory is put back before anything else happens.
#include "tools/companion/settings_at_path.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "settings/settings_file.h"
#include "shell/error.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace fs = std::filesystem;

namespace {

// The current directory is restored and the temporary one removed on leaving.
struct WorkIn {
    fs::path old, dir;
    explicit WorkIn(const fs::path& d) : old(fs::current_path()), dir(d) { fs::current_path(dir); }
    ~WorkIn() {
        std::error_code ec;
        fs::current_path(old, ec);
        fs::remove_all(dir, ec);
    }
    WorkIn(const WorkIn&) = delete;
    WorkIn& operator=(const WorkIn&) = delete;
};

}  // namespace

Settings readSettingsFile(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) throw FileError{"settings file '" + path + "' not found"};
    if (!fs::is_regular_file(path, ec))
        throw FileError{"settings file '" + path + "' is not a file"};
    std::string pattern = (fs::temp_directory_path(ec) / "tarvel-settings-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw FileError{"no temporary directory to read '" + path + "'"};
    fs::path dir = pattern;
    fs::copy_file(path, dir / kSettingsFileName, ec);
    if (ec) {
        std::string why = ec.message();
        fs::remove_all(dir, ec);
        throw FileError{"cannot read settings file '" + path + "': " + why};
    }
    Settings settings;
    try {
        WorkIn here(dir);
        loadSettings(settings);
    } catch (const TarvelError& e) {
        if (e.number == 62)
            throw FileError{"'" + path + "' is not a settings file (fewer than 28 lines)"};
        throw FileError{"cannot read settings file '" + path + "' (" +
                        std::string(errorText(e.number)) + ")"};
    } catch (const fs::filesystem_error& e) {
        throw FileError{"cannot read settings file '" + path + "': " + e.code().message()};
    }
    return settings;
}

}  // namespace tarvel::tools
