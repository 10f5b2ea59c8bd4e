// Sets a file's or directory's immutable flag for as long as it lives: nothing,
// not even the superuser, can then change, remove or rename it (or, for a
// directory, add, remove or rename its entries). isSet() is false where the
// file system or the user's rights do not allow the flag.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

#include "files/system_calls.h"

namespace tarvel {

class Immutable {
  public:
    explicit Immutable(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY)) {
        int flags = 0;
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~Immutable() {
        int flags = 0;
        if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool isSet() const { return set_; }

  private:
    int fd_;
    bool set_ = false;
};

// The immutable flag as the file layer sees it, for any user: the real flag
// where it can be set (the superuser, a file system that has it), else the
// file layer's emulation of it. Only the file layer's own calls see the
// emulation.
class ImmutableToFiles {
  public:
    explicit ImmutableToFiles(const std::filesystem::path& path) : real_(path), path_(path) {
        if (!real_.isSet()) emulateImmutable(path_.string(), true);
    }
    ~ImmutableToFiles() {
        if (!real_.isSet()) emulateImmutable(path_.string(), false);
    }
    ImmutableToFiles(const ImmutableToFiles&) = delete;
    ImmutableToFiles& operator=(const ImmutableToFiles&) = delete;

  private:
    Immutable real_;
    std::filesystem::path path_;
};

}  // namespace tarvel
