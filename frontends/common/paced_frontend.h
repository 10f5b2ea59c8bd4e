// What the terminal and the window front ends share: drawing throttled to
// display rate (present() looks at the console's change counter and a
// monotonic clock first and draws at most once a frame interval; what is held
// back is drawn before the program next waits), the key queue, the waits
// (one idle loop over the front end's own input and sleep), and the wall clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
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
    // Takes in what has arrived (keys to queueKey, a resize to dirty_); never waits.
    virtual void takeInput() = 0;
    // Sleeps until input arrives or `milliseconds` pass (negative: no limit).
    virtual void sleepForInput(int milliseconds) = 0;

    // Sleeps until `until` (none: no limit) or, with stopOnKey, until a key is
    // waiting; draws `con` (when given) again meanwhile when dirty_. True
    // when a key is waiting.
    bool idle(std::optional<Clock::time_point> until, const Console* con, bool stopOnKey);
    // Keys beyond the queue's room are dropped, as a full keyboard buffer does.
    void queueKey(KeyEvent k);
    std::optional<KeyEvent> takeKey();
    bool keyWaiting() const { return !keys_.empty(); }
    void dropKeys() { keys_.clear(); }

    // Draws what was held back, if anything was.
    void showLatest(const Console& con);
    // Notes that `con` is what is shown now.
    void drawn(const Console& con);

    bool dirty_ = true;  // the device needs a full redraw (resized, exposed, after a shell)
    Clock::time_point lastDraw_{};
    const Console* heldBack_ = nullptr;  // the console last presented (the program has one)

  private:
    static constexpr std::size_t kMaxQueuedKeys = 256;
    std::deque<KeyEvent> keys_;
    std::uint64_t shownGeneration_ = 0;
    bool shownOnce_ = false;
};

}  // namespace tarvel
