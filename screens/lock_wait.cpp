// The program's wait for another program's folder lock, by the console's clock.
#include "screens/lock_wait.h"

#include <string>
#include <utility>

#include "forms/validation.h"
#include "screens/form_common.h"

namespace tarvel {
namespace {

// Installs a pause function while a ScreenLockWait exists and puts the earlier one back
// afterwards, so nested objects must end in reverse order. The function measures the time waited,
// shows one notice and at last returns false to give up.
constexpr double kDaySeconds = 86400;
constexpr double kPauseSeconds = 0.1;

struct Wait {
    std::string file;
    double start = 0;
    bool noticed = false;
};

bool pause(Program& p, Wait& wait, int pauses) {
    // A count of 0 marks the start of a wait, so one object can serve several in turn.
    if (pauses == 0) {
        wait.start = secondsSinceMidnight(p.con);
        wait.noticed = false;
    }
    double waited = secondsSinceMidnight(p.con) - wait.start;
    // From 86390 to 5 the difference is -86385, which becomes 15 seconds.
    if (waited < 0) waited += kDaySeconds;  // midnight passed
    if (waited >= kLockGiveUpSeconds) return false;
    if (waited >= kLockNoticeSeconds && !wait.noticed) {
        wait.noticed = true;
        showMessage(p.con, p.settings,
                    fileNotice("Another program is saving; waiting to write", wait.file));
    } else {
        sleepSeconds(p.con, kPauseSeconds);
    }
    return true;
}

}  // namespace

ScreenLockWait::ScreenLockWait(Program& p, std::string file)
    : before_(setLockWaitPause(
          [&p, wait = Wait{std::move(file)}](const std::filesystem::path&, int pauses) mutable {
              return pause(p, wait, pauses);
          })) {}

ScreenLockWait::~ScreenLockWait() {
    setLockWaitPause(std::move(before_));
}

}  // namespace tarvel
