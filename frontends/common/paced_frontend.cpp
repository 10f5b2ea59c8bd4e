/*
 * Draws when the console's generation differs from the one last shown or dirty_ is set. A change
 * that present() skips stays pending, because only drawn() records a generation as shown.
 * waitForKey() and sleep() flush it through showLatest() before they enter idle().
 */
#include "frontends/common/paced_frontend.h"

#include <algorithm>

#include "console/wall_clock.h"

namespace tarvel {

void PacedFrontEnd::present(const Console& con, bool force) {
    heldBack_ = &con;
    if (!dirty_ && shownOnce_ && con.generation == shownGeneration_) return;
    if (!force && Clock::now() - lastDraw_ < frameInterval()) return;  // drawn later
    drawNow(con);
}

bool PacedFrontEnd::waitForKey(const Console& con, double seconds) {
    showLatest(con);
    if (seconds < 0) return idle(std::nullopt, &con, true);
    return idle(deadlineAfter(seconds), &con, true);
}

void PacedFrontEnd::sleep(const Console& con, double seconds) {
    showLatest(con);
    if (seconds > 0) idle(deadlineAfter(seconds), &con, false);
}

LocalTime PacedFrontEnd::now() {
    return wallClockNow();
}

bool PacedFrontEnd::idle(std::optional<Clock::time_point> until, const Console* con,
                         bool stopOnKey) {
    for (;;) {
        // Input is taken before the deadline test, so a wait whose time is already up still sees
        // keys that have arrived.
        takeInput();
        if (dirty_ && con) drawNow(*con);
        if (stopOnKey && keyWaiting()) return true;
        int timeoutMs = -1;
        if (until) {
            auto left = *until - Clock::now();
            if (left <= Clock::duration::zero()) return keyWaiting();
            // Rounded up so that 0.4 ms left sleeps 1 ms instead of spinning on 0; the cap keeps
            // the count within int.
            timeoutMs = static_cast<int>(std::min<long long>(
                std::chrono::ceil<std::chrono::milliseconds>(left).count(), 1 << 30));
        }
        sleepForInput(timeoutMs);
    }
}

void PacedFrontEnd::queueKey(KeyEvent k) {
    if (keys_.size() < kMaxQueuedKeys) keys_.push_back(k);
}

std::optional<KeyEvent> PacedFrontEnd::takeKey() {
    if (keys_.empty()) return std::nullopt;
    KeyEvent k = keys_.front();
    keys_.pop_front();
    return k;
}

void PacedFrontEnd::showLatest(const Console& con) {
    if (dirty_ || !shownOnce_ || con.generation != shownGeneration_) drawNow(con);
}

// drawNow() must reach this: while dirty_ stays set, idle() draws again on each pass.
void PacedFrontEnd::drawn(const Console& con) {
    dirty_ = false;
    shownGeneration_ = con.generation;
    shownOnce_ = true;
    lastDraw_ = Clock::now();
}

}  // namespace tarvel
