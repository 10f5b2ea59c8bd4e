// Files of another user, and work done as another user: both need root, which
// alone can give a file away or take another user's ids (setresuid in a
// child, as a user of no account, so nothing is added to the system).
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace tarvel {

inline constexpr uid_t kOtherUser = 65534;  // owns the files that are not the saver's
inline constexpr uid_t kSaverUser = 64999;  // saves, in the cases run as a second user

inline bool runningAsRoot() {
    return ::geteuid() == 0;
}

// Gives `p` (a link itself, not followed) to `uid` and, unless it is a link, `mode`.
inline void giveTo(const std::filesystem::path& p, uid_t uid, mode_t mode) {
    ASSERT_EQ(::lchown(p.c_str(), uid, uid), 0) << p;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(p))) return;
    ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;
}

// Runs `work` in a child as user `uid` (and group `uid`); its answer.
inline bool asUser(uid_t uid, const std::function<bool()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            ::_exit(3);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "the child could not run";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tarvel
