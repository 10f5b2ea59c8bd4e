#include "frontends/common/paced_frontend.h"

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

void PacedFrontEnd::showLatest(const Console& con) {
    if (dirty_ || !shownOnce_ || con.generation != shownGeneration_) drawNow(con);
}

void PacedFrontEnd::drawn(const Console& con) {
    dirty_ = false;
    shownGeneration_ = con.generation;
    shownOnce_ = true;
    lastDraw_ = Clock::now();
}

}  // namespace tarvel
