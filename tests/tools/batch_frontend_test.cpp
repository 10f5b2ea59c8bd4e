// The tools' batch front end: drawing on its console works as on any other,
// no key ever comes, a pause takes no time, and a wait for a key that has no
// limit is refused instead of hanging the tool.
#include "tools/companion/batch_frontend.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "console/console.h"

namespace tarvel::tools {
namespace {

TEST(BatchFrontEnd, DrawsWithoutKeysOrTime) {
    const LocalTime at{.year = 2027, .month = 1, .day = 4, .hour = 13};
    BatchFrontEnd front(at);
    Console con(front);
    graphicsMode(con, 1);
    setPixel(con, 10, 20, 3);
    locate(con, 24, 2);
    printText(con, "A", false);
    present(con);
    EXPECT_EQ(pixelAt(con, 10, 20), 3);
    EXPECT_NE(con.graphics, PageBytes{});
    EXPECT_FALSE(front.readKey().has_value());
    EXPECT_FALSE(waitForKeyOrTime(con, 5));
    EXPECT_THROW(waitForKeyOrTime(con, -1), std::logic_error);
    sleepSeconds(con, 3600);
    beep(con);
    EXPECT_EQ(front.now().year, 2027);
    EXPECT_EQ(front.now().hour, 13);
    EXPECT_FALSE(front.runCommandInterpreter());
}

}  // namespace
}  // namespace tarvel::tools
