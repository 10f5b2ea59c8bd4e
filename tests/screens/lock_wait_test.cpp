// Saves of the program that meet another process's lock on their folder.
#include "screens/lock_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "screens/defaults_screen.h"
#include "screens/make_map.h"
#include "tests/screens/form_fixture.h"

namespace tarvel {
namespace {

// Another process holding the lock of a folder until let go.
class OtherOwner {
  public:
    explicit OtherOwner(const std::filesystem::path& folder) {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(go[1]);
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            char c = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            // Let go when told, or after a few seconds should nothing tell it.
            pollfd told{go[0], POLLIN, 0};
            if (::write(ready[1], &c, 1) != 1 || ::poll(&told, 1, 5000) < 0) ::_exit(1);
            ::_exit(0);  // the lock goes with the process
        }
        ::close(ready[1]);
        ::close(go[0]);
        char c = 'n';
        locked_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
        go_ = go[1];
    }
    ~OtherOwner() { release(); }
    OtherOwner(const OtherOwner&) = delete;
    OtherOwner& operator=(const OtherOwner&) = delete;

    bool locked() const { return locked_; }
    // Returns once the process has ended.
    void release() {
        if (pid_ <= 0) return;
        ::close(go_);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool locked_ = false;
};

using LockWaitTest = FormFixture;

const std::string kWaiting = "Another program is saving; waiting to write STORM.des";
constexpr double kStart = 13 * 3600 + 45 * 60 + 30;  // the fixture's clock

// Virtual seconds from the start to each message tone.
std::vector<double> messageTimes(const HeadlessFrontEnd& fe) {
    std::vector<double> at;
    for (const ToneRecord& t : fe.tones)
        if (t.hertz == 800 && t.ticks == 10) at.push_back(t.at - kStart);
    return at;
}

// The lock stays taken: a notice after half a second, and after 30 seconds
// the plain failure; the old files are as they were and nothing is left.
TEST_F(LockWaitTest, ALockThatStaysTakenEndsInTheFailureNotice) {
    dir.write("STORM.MAP", "old map");
    dir.write("STORM.des", "OLD\r\n\x1A");
    OtherOwner other(dir.path());
    ASSERT_TRUE(other.locked());
    tabs(3);
    fe.keys("storm").key(key::F10);
    fe.check([](const Console& c) {  // back in the name field, nothing drawn
        EXPECT_EQ(c.mode, 0);
        EXPECT_EQ(c.row, 19);
    });
    fe.key(key::Esc);
    runScreen(makeMap);
    EXPECT_EQ(fe.messages,
              (std::vector<std::string>{kWaiting, "Cannot write STORM.des; the old files stay"}));
    const std::vector<double> at = messageTimes(fe);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_GE(at[0], kLockNoticeSeconds);
    EXPECT_LT(at[0], kLockNoticeSeconds + 0.2);
    EXPECT_GE(at[1], kLockGiveUpSeconds);
    EXPECT_LT(at[1], kLockGiveUpSeconds + 0.2);
    EXPECT_TRUE(fe.runPolls.empty());
    EXPECT_EQ(files(), (std::set<std::string>{"STORM.MAP", "STORM.des"}));
    EXPECT_EQ(dir.read("STORM.MAP"), "old map");
    EXPECT_EQ(dir.read("STORM.des"), "OLD\r\n\x1A");
}

// The other program lets go while the notice is shown: the map is made and
// saved, with one notice.
TEST_F(LockWaitTest, ALockLetGoAfterTheNoticeLetsTheSaveGoOn) {
    OtherOwner other(dir.path());
    ASSERT_TRUE(other.locked());
    fe.onMessage = [&](const std::string& m) {
        if (m == kWaiting) other.release();
    };
    tabs(3);
    fe.keys("storm");
    makeIt();
    fe.key(key::Esc);
    runScreen(makeMap);
    EXPECT_EQ(fe.messages, std::vector<std::string>{kWaiting});
    EXPECT_EQ(fe.runPolls, std::vector<int>{kPollsPerFrame});
    EXPECT_EQ(files(), (std::set<std::string>{"STORM.MAP", "STORM.des"}));
    EXPECT_EQ(dir.read("STORM.MAP").size(), kScreenImageFileBytes);
}

// The settings file waits the same way, then the screen's own failure notice.
TEST_F(LockWaitTest, TheSettingsFileWaitsTooAndThenFails) {
    OtherOwner other(dir.path());
    ASSERT_TRUE(other.locked());
    fe.key(key::F10).key(key::Esc);
    runScreen(setDefaults);
    EXPECT_EQ(fe.messages,
              (std::vector<std::string>{"Another program is saving; waiting to write TARVELII.DAT",
                                        "The settings file could not be written"}));
    EXPECT_FALSE(dir.exists(kSettingsFileName));
}

// The message line (row 22 without its blanks) after each sleep of a wait
// for the settings file's folder, by virtual seconds from the start.
// F10 saves; a failed save stays on the screen, left with Esc.
std::vector<std::pair<double, std::string>> settingsWait(LockWaitTest& t, bool saves) {
    std::vector<std::pair<double, std::string>> seen;
    t.fe.onSleep = [&] {
        std::string row = rowText(t.con, 22);
        const std::size_t first = row.find_first_not_of(' ');
        row = first == std::string::npos ? ""
                                         : row.substr(first, row.find_last_not_of(' ') + 1 - first);
        seen.emplace_back(t.fe.clockSeconds() - kStart, row);
    };
    t.fe.key(key::F10);
    if (!saves) t.fe.key(key::Esc);
    t.runScreen(setDefaults);
    t.fe.onSleep = nullptr;
    return seen;
}

const std::string kWaitingForSettings = "Another program is saving; waiting to write TARVELII.DAT";

// The notice stays while the wait lasts, long past the message time (one
// second here), and goes when the wait gives up.
TEST_F(LockWaitTest, TheNoticeStaysOnTheMessageLineWhileTheWaitLasts) {
    OtherOwner other(dir.path());
    ASSERT_TRUE(other.locked());
    const auto seen = settingsWait(*this, false);
    int during = 0;
    for (const auto& [at, row] : seen) {
        if (at < kLockNoticeSeconds) {
            EXPECT_NE(row, kWaitingForSettings) << at;
        } else if (at >= kLockNoticeSeconds + 0.2 && at < kLockGiveUpSeconds) {
            EXPECT_EQ(row, kWaitingForSettings) << at;
            ++during;
        }
    }
    EXPECT_GE(during, 250);  // a pause each tenth of a second
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.back().first, kLockGiveUpSeconds);
    EXPECT_EQ(seen.back().second, "The settings file could not be written");
    EXPECT_EQ(rowText(con, 22), std::string(80, ' '));
}

// A lock let go while the notice is shown: the notice goes when the wait ends.
TEST_F(LockWaitTest, TheNoticeGoesWhenTheLockComes) {
    OtherOwner other(dir.path());
    ASSERT_TRUE(other.locked());
    int sleepsShown = 0;
    fe.onMessage = [&](const std::string& m) {
        if (m == kWaitingForSettings) other.release();
    };
    const auto seen = settingsWait(*this, true);
    for (const auto& [at, row] : seen) sleepsShown += row == kWaitingForSettings ? 1 : 0;
    EXPECT_EQ(fe.messages, std::vector<std::string>{kWaitingForSettings});
    EXPECT_EQ(sleepsShown, 1);  // the pause after the notice, then the lock
    EXPECT_TRUE(dir.exists(kSettingsFileName));
    EXPECT_EQ(rowText(con, 22), std::string(80, ' '));
}

}  // namespace
}  // namespace tarvel
