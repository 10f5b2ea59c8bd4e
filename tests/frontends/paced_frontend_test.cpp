// Frame pacing as the terminal and the window share it: a changed page is
// drawn at once when a frame interval has passed, held back within one (or
// drawn at once when forced), drawn before the program waits, and an
// unchanged page is not drawn again.
#include "frontends/common/paced_frontend.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarvel {
namespace {

class CountingFrontEnd final : public PacedFrontEnd {
  public:
    int draws = 0;
    int idles = 0;
    // Long enough that a test never sees it pass by itself.
    Clock::duration interval = std::chrono::hours(1);
    std::optional<KeyEvent> readKey() override { return std::nullopt; }
    void tone(double, double) override {}
    bool runCommandInterpreter() override { return true; }
    void markDirty() { dirty_ = true; }

  private:
    void drawNow(const Console& con) override {
        ++draws;
        drawn(con);
    }
    Clock::duration frameInterval() const override { return interval; }
    bool idle(std::optional<Clock::time_point>, const Console*, bool) override {
        ++idles;
        return false;
    }
};

TEST(PacedFrontEnd, DrawsChangesOncePerFrameAndWhatWasHeldBackBeforeAWait) {
    CountingFrontEnd fe;
    Console con(fe);
    fe.present(con, true);  // nothing shown yet
    EXPECT_EQ(fe.draws, 1);
    fe.present(con, false);  // unchanged
    fe.present(con, true);   // unchanged, even when forced
    EXPECT_EQ(fe.draws, 1);
    touch(con);
    fe.present(con, false);  // changed within the interval: held back
    EXPECT_EQ(fe.draws, 1);
    fe.waitForKey(con, 0.5);  // drawn before the wait
    EXPECT_EQ(fe.draws, 2);
    EXPECT_EQ(fe.idles, 1);
    touch(con);
    fe.present(con, true);  // forced
    EXPECT_EQ(fe.draws, 3);
    fe.sleep(con, 0.1);  // nothing held back
    EXPECT_EQ(fe.draws, 3);
    EXPECT_EQ(fe.idles, 2);
    fe.sleep(con, 0);  // no wait at all
    EXPECT_EQ(fe.idles, 2);
    fe.markDirty();  // resized: drawn again although the page is the same
    fe.waitForKey(con, -1);
    EXPECT_EQ(fe.draws, 4);
    fe.interval = std::chrono::steady_clock::duration::zero();  // the interval has passed
    touch(con);
    fe.present(con, false);
    EXPECT_EQ(fe.draws, 5);
}

}  // namespace
}  // namespace tarvel
