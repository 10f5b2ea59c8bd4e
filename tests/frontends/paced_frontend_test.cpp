// Frame pacing as the terminal and the window share it: a changed page is
// drawn at once when a frame interval has passed, held back within one (or
// drawn at once when forced), drawn before the program waits, and an
// unchanged page is not drawn again.
#include "frontends/common/paced_frontend.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace tarvel {
namespace {

class CountingFrontEnd final : public PacedFrontEnd {
  public:
    int draws = 0;
    int idles = 0;
    std::vector<int> slept;
    // Long enough that a test never sees it pass by itself.
    Clock::duration interval = std::chrono::hours(1);
    std::optional<KeyEvent> readKey() override { return takeKey(); }
    void tone(double, double) override {}
    bool runCommandInterpreter() override { return true; }
    void markDirty() { dirty_ = true; }
    void type(KeyEvent k) { queueKey(k); }

  private:
    void drawNow(const Console& con) override {
        ++draws;
        drawn(con);
    }
    Clock::duration frameInterval() const override { return interval; }
    void takeInput() override {}
    void sleepForInput(int milliseconds) override {
        ++idles;
        slept.push_back(milliseconds);
        // The virtual clock would move on here; the real one is let run out.
        if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        if (milliseconds < 0) queueKey(key::chr('k'));  // only a key ends an endless wait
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
    fe.waitForKey(con, 0.02);  // drawn before the wait
    EXPECT_EQ(fe.draws, 2);
    EXPECT_EQ(fe.idles, 1);
    touch(con);
    fe.present(con, true);  // forced
    EXPECT_EQ(fe.draws, 3);
    fe.sleep(con, 0.01);  // nothing held back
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

TEST(PacedFrontEnd, WaitsEndOnAKeyOnlyWhenAskedAndTheQueueHasRoomFor256) {
    CountingFrontEnd fe;
    Console con(fe);
    fe.type(key::chr('a'));
    EXPECT_TRUE(fe.waitForKey(con, -1));  // at once: no sleep
    EXPECT_EQ(fe.idles, 0);
    fe.sleep(con, 0.01);  // a key does not end a sleep
    EXPECT_EQ(fe.idles, 1);
    ASSERT_FALSE(fe.slept.empty());
    EXPECT_GT(fe.slept.front(), 0);
    EXPECT_LE(fe.slept.front(), 10);
    for (int i = 0; i < 300; ++i) fe.type(key::chr('b'));
    int taken = 0;
    while (fe.readKey()) ++taken;
    EXPECT_EQ(taken, 256);  // 'a' and 255 of the 300
}

}  // namespace
}  // namespace tarvel
