// While a save of the program meets another program's lock on its folder:
// after a moment a notice on the message line, then more waiting; after a long
// wait the save gives up (and its caller reports the file it could not write).
#pragma once

#include <string>

#include "files/folder_lock.h"
#include "screens/program.h"

namespace tarvel {

inline constexpr double kLockNoticeSeconds = 0.5;
inline constexpr double kLockGiveUpSeconds = 30;

// Installs the program's wait, for a save of `file` (a DOS name, as the
// notices show it), for the lifetime of the object. The notice stays on the
// message line while the wait lasts: until the wait gives up, or, when the
// lock comes, until the object goes.
class ScreenLockWait {
  public:
    ScreenLockWait(Program& p, std::string file);
    ~ScreenLockWait();
    ScreenLockWait(const ScreenLockWait&) = delete;
    ScreenLockWait& operator=(const ScreenLockWait&) = delete;

    struct Wait {
        Program& p;
        std::string file;
        double start = 0;
        bool shown = false;  // the notice is on the message line
    };

  private:
    Wait wait_;
    LockWaitPause before_;
};

}  // namespace tarvel
