// The program's wait for another program's folder lock, by the console's clock.
#include "screens/lock_wait.h"

#include <string>
#include <utility>

#include "forms/validation.h"
#include "screens/form_common.h"

namespace tarvel {
namespace {

constexpr double kDaySeconds = 86400;
constexpr double kPauseSeconds = 0.1;

// Called between attempts to get the lock, with the number of pauses made so far. True asks for
// another attempt; false gives up.
bool pause(ScreenLockWait::Wait& wait, int pauses) {
    Console& con = wait.p.con;
    // The clock restarts at count 0, so one object can serve several waits in turn.
    if (pauses == 0) wait.start = secondsSinceMidnight(con);
    double waited = secondsSinceMidnight(con) - wait.start;
    // From a start at 86390 to a reading of 5 the difference is -86385, which becomes 15 seconds.
    if (waited < 0) waited += kDaySeconds;  // midnight passed
    if (waited >= kLockGiveUpSeconds) {
        if (wait.shown) clearMessage(con);
        wait.shown = false;
        return false;
    }
    if (waited >= kLockNoticeSeconds && !wait.shown) {
        wait.shown = true;
        holdMessage(con, fileNotice("Another program is saving; waiting to write", wait.file));
    }
    sleepSeconds(con, kPauseSeconds);
    return true;
}

}  // namespace

// The handler captures this object's address, which is why the class cannot be copied.
ScreenLockWait::ScreenLockWait(Program& p, std::string file)
    : wait_{p, std::move(file)},
      before_(setLockWaitPause(
          [this](const std::filesystem::path&, int pauses) { return pause(wait_, pauses); })) {}

ScreenLockWait::~ScreenLockWait() {
    // The earlier handler goes back first, so no later pause reaches the destroyed object.
    setLockWaitPause(std::move(before_));
    if (wait_.shown) clearMessage(wait_.p.con);
}

}  // namespace tarvel
