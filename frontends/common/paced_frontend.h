// What the terminal and the window front ends share: drawing throttled to
// display rate (present() looks at the console's change counter and a
// monotonic clock first and draws at most once a frame interval; what is held
// back is drawn before the program next waits), the waits on the front end's
// own idle loop, and the wall clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "console/console.h"
#include "console/frontend.h"

namespace tarvel {

class PacedFrontEnd : public FrontEnd {
  public:
    void present(const Console& con, bool force) final;
    bool waitForKey(const Console& con, double seconds) final;
    void sleep(const Console& con, double seconds) final;
    LocalTime now() final;

  protected:
    using Clock = std::chrono::steady_clock;

    // Draws the pages now, and then calls drawn().
    virtual void drawNow(const Console& con) = 0;
    // The least time from one draw to the next.
    virtual Clock::duration frameInterval() const = 0;
    // Sleeps until `until` (none: no limit) or, with stopOnKey, until a key is
    // waiting; draws `con` (when given) again meanwhile when dirty_. True
    // when a key is waiting.
    virtual bool idle(std::optional<Clock::time_point> until, const Console* con,
                      bool stopOnKey) = 0;

    // Draws what was held back, if anything was.
    void showLatest(const Console& con);
    // Notes that `con` is what is shown now.
    void drawn(const Console& con);

    bool dirty_ = true;  // the device needs a full redraw (resized, exposed, after a shell)
    Clock::time_point lastDraw_{};
    const Console* heldBack_ = nullptr;  // the console last presented (the program has one)

  private:
    std::uint64_t shownGeneration_ = 0;
    bool shownOnce_ = false;
};

}  // namespace tarvel
