// Every system call the file layer makes on files and folders goes through
// these, so that a test can make the Nth of them fail, or end the process at
// it as a kill would. They behave as the calls they are named for.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvel::sys {

int openAt(int dir, const char* name, int flags, mode_t mode = 0);
int close(int fd);
ssize_t read(int fd, void* buffer, std::size_t size);
ssize_t write(int fd, const void* buffer, std::size_t size);
int fsync(int fd);
int syncfs(int fd);
int fchmod(int fd, mode_t mode);
// faccessat with the effective ids (AT_EACCESS), a link not followed.
int accessAt(int dir, const char* name, int how);
// fchownat, a link not followed; -1 leaves that id as it is.
int chownAt(int dir, const char* name, uid_t owner, gid_t group);
int fstat(int fd, struct stat* info);
int fstatAt(int dir, const char* name, struct stat* info, int flags);
int renameAt(int dir, const char* from, const char* to);
int unlinkAt(int dir, const char* name, int flags);
int flock(int fd, int operation);
// The inode flags (FS_IOC_GETFLAGS) of an open file.
int fileFlags(int fd, int* flags);
// The entry names of the open folder `dir` ("." and ".." left out); nullopt
// when it cannot be listed.
std::optional<std::vector<std::string>> listFolder(int dir);

}  // namespace tarvel::sys

namespace tarvel {

// For tests: the Nth call from now fails (errno EIO for a sync or a listing,
// ENOSPC otherwise), or it and every later one fails (a disk that has gone),
// or it ends the process at once with status 137; with Listings only the
// folder listings are counted. 0 turns it off.
enum class FaultKind { Fail, FailOnward, Kill };
enum class FaultCalls { Any, Listings };
void injectFileFault(int nthCall, FaultKind kind, FaultCalls calls = FaultCalls::Any);
// True when the fault armed last has been met.
bool injectedFaultMet();
// For tests: the file layer treats the file or folder at `path` as immutable,
// as the inode flag makes it for any user (the flag needs privileges): it
// cannot be written, removed, renamed or replaced, a folder's entries cannot
// be added, removed or renamed (EPERM), and its flags show the flag. `on`
// false ends it.
void emulateImmutable(const std::string& path, bool on);

}  // namespace tarvel
