// Files written together: each is staged under a temporary name in one
// folder, and the set is committed by a journal that names every rename and
// removal, written and synced before the first rename. A kill before the
// journal is complete leaves the old files (the next owner of the folder drops
// the staged ones); a kill after it, the new ones (the next owner redoes the
// renames and removals). The folder's lock is held from the first staged file
// to the end of the commit.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/folder_lock.h"
#include "files/journal.h"
#include "files/leftovers.h"
#include "files/replace_rights.h"
#include "files/system_calls.h"
#include "files/whole_file.h"

namespace tarvel {

struct StagedFile {
    std::filesystem::path temporary;      // empty when written in place
    std::filesystem::path target;         // in the set's folder
    std::optional<std::string> previous;  // an in-place file's old bytes
    bool synced = true;                   // false: staged without `sync`
};
struct FileSet {
    std::vector<StagedFile> staged;
    std::vector<std::filesystem::path> removals;  // in the same folder, removed after the renames
    std::shared_ptr<FolderLock> lock;
};
// Stages `bytes` for `target`; where the folder takes no new file, or the new
// file cannot be given the old one's owner, but the target exists and can be
// written, writes it in place (its old bytes kept to put back). False when
// neither works, when the target is in another folder than the set's (or the
// folder of a lock the set was given), when a link to it is one another user
// planted in a shared folder, or when it is a file this user could not write
// or may not replace there; the set is then as it was, but for an old file
// written in place that could not be put back, which abandonFileSet tries
// again.
bool stageFile(FileSet& set, const std::filesystem::path& target, std::string_view bytes,
               bool sync = true);
// Puts every staged file in place, then makes the removals. NotWritten: the
// set could not be put in place, and the old files are as they were;
// NotRestored: as NotWritten, but a file written in place could not be put
// back as it was; NotRemoved: the files are in place but a removal failed; Unfinished: a
// journal stays (a rename or sync failed after it, or it could not be taken
// back), and the next owner of the folder finishes it, or drops it when it
// was cut short. `failed` names the file.
enum class CommitEnd { Done, NotWritten, NotRestored, NotRemoved, Unfinished };
CommitEnd commitFileSet(FileSet& set, std::filesystem::path& failed);
// Drops the staged files: temporary files removed, in-place files put back.
// False when an in-place file could not be put back; `failed` names it.
bool abandonFileSet(FileSet& set, std::filesystem::path* failed = nullptr);

}  // namespace tarvel
