// What the running user may do to an existing entry of a folder, judged as
// the kernel judges it, so that a save can refuse before anything changes:
// follow a link (the protected-links rule), write a file (owner, mode and
// ACLs with the effective ids), and rename over or remove it (the sticky bit).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tarvel {

// A link in a sticky folder that others can write is followed only when it
// belongs to the running user or to the folder's owner.
bool linkMayBeFollowed(const struct stat& folder, const struct stat& link);

// The file a write to `target` changes: links followed to the file they name
// (which need not exist yet). nullopt when a link on the way is one the rule
// above refuses, or the chain does not end; errno then tells why.
std::optional<std::filesystem::path> followedTarget(const std::filesystem::path& target);

// True when an open of the existing `name` in the open folder `dir` for
// writing would be allowed.
bool mayWrite(int dir, const std::string& name);

// True when the running user may rename over or remove `entry` in `folder`:
// without the sticky bit anyone who can write the folder, with it only the
// entry's owner, the folder's owner or the superuser.
bool mayReplace(const struct stat& folder, const struct stat& entry);

// True when the entry `name` of the open folder `dir` may be replaced or
// removed by this user and holds no flag that forbids it (immutable,
// append-only). A missing entry may.
bool mayReplaceEntry(int dir, const std::string& name);

}  // namespace tarvel
