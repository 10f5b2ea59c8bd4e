// Files written whole or not at all: the bytes go to a temporary file in the
// target's folder, which is synced and renamed over the target. Temporary
// files are named ".tarvel~" + the target's name + "." + six random characters,
// which no DOS name can be, so the program's lists never show them and a later
// start can find and remove those a killed run left behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

inline constexpr std::string_view kTemporaryPrefix = ".tarvel~";

// The file a write to `target` really changes: a symbolic link is followed to
// the file it names (which need not exist yet).
std::filesystem::path resolvedTarget(const std::filesystem::path& target);

// Renames `temporary` over `target` and syncs the folder; false (the temporary
// file removed, the target untouched) when the rename fails.
bool moveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target);
// Overwrites an existing file in place; used where the folder takes no new file.
bool writeInPlace(const std::filesystem::path& target, std::string_view bytes);

// Writes `bytes` to `target` whole: through a temporary file and a rename, or,
// where the folder takes no new file but the target exists and can be written,
// in place. False when the file could not be written; the old one then stays
// as it was.
bool writeFileWhole(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole regular file; nullopt when it is missing or cannot be read.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

// Files written together: each is staged under a temporary name, and the set
// is committed by a journal (".tarvel~[set].XXXXXX", ending in "END") that
// names every rename and removal; a start after a kill finishes a complete
// journal and drops an incomplete one, so the folder holds either all the old
// files or all the new ones.
struct StagedFile {
    std::filesystem::path temporary;  // empty when written in place
    std::filesystem::path target;
    std::optional<std::string> previous;  // an in-place file's old bytes
    bool synced = true;                   // false: staged without `sync`
};
struct FileSet {
    std::vector<StagedFile> staged;
    std::vector<std::filesystem::path> removals;  // removed after the renames
};
// Stages `bytes` for `target`; where the folder takes no new file but the
// target exists and can be written, writes it in place (its old bytes kept to
// put back). False when neither works; the set is then as it was.
bool stageFile(FileSet& set, const std::filesystem::path& target, std::string_view bytes,
               bool sync = true);
// Syncs the file systems of the set's temporary files, once each (what
// commitFileSet does for files staged without `sync`).
void syncStagedFiles(const FileSet& set);
// Puts every staged file in place, then makes the removals; files staged
// without `sync` are synced first, together with the set's journal. NotWritten: a
// file could not be put in place, and the old files are back as they were;
// NotRemoved: the files are in place but a removal failed. `failed` names the
// file. The replaced files' second names (see finishPendingRemovals) may still
// be there when it returns.
enum class CommitEnd { Done, NotWritten, NotRemoved };
CommitEnd commitFileSet(FileSet& set, std::filesystem::path& failed);
// Drops the staged files: temporary files removed, in-place files put back.
void abandonFileSet(FileSet& set);
// A committed set's old files keep their second names (and the set its
// journal) until background threads have removed them; this waits for them.
// removeStaleTemporaries, injectFileFault and the program's end wait on their
// own; the next commit waits for the journal only.
void finishPendingRemovals();
// From now on the old files' second names are removed by a detached child
// process once each set's journal is gone, so that a command-line tool can end
// before the device has freed their blocks (a program that keeps running needs
// no such thing).
void leaveOldFilesToChildProcess(bool on);

// Finishes the file sets a killed run had committed and removes the temporary
// files of ours left in `folder`.
void removeStaleTemporaries(const std::filesystem::path& folder);

// Fault injection for tests: the Nth file operation from now (a write, sync,
// rename or removal made by these helpers) fails with ENOSPC, or ends the
// process at once as a kill would. 0 turns it off. While one is armed,
// commits do all their removals before they return.
enum class FaultKind { Fail, Kill };
void injectFileFault(int nthOperation, FaultKind kind);
// True when the fault armed last has been met.
bool injectedFaultMet();
// Counts one file operation; false when the injected fault makes it fail.
bool fileOperationAllowed();

}  // namespace tarvel
