// The message line: layout, colours, tone and wait.
#include <gtest/gtest.h>

#include <string>

#include "forms/validation.h"
#include "tests/forms/message_watch.h"

namespace tarvel {
namespace {

using formtest::Fixture;

// Shows messages on a headless screen and checks the block as it stood when the tone sounded, then
// the screen after the wait. Rows 20 to 24 are first filled with x, so cells that the message
// leaves alone can be told from those it blanks. Rows 20 and 24 and column 80 must keep their x.
TEST(MessageLine, LayoutColoursToneAndWait) {
    Fixture f;
    f.settings.messageSeconds = 3;
    for (int row = 20; row <= 24; ++row) {
        locate(f.con, row, 1);
        printText(f.con, std::string(80, 'x'), false);
    }
    const std::string message(71, 'M');
    double start = f.fe.clockSeconds();
    showMessage(f.con, f.settings, message);

    ASSERT_EQ(f.fe.blocks.size(), 1u);
    const std::string blanks(79, ' ');
    // 71 letters and one blank make an even 72, which leaves 4 blanks before and 3 after within
    // columns 1 to 79.
    EXPECT_EQ(f.fe.blocks[0], blanks + "x" + std::string(4, ' ') + message +
                                  std::string(1 + 3, ' ') + "x" + blanks + "x");
    EXPECT_EQ(f.fe.attrs[0], makeAttr(15, 4));
    ASSERT_EQ(f.fe.tones.size(), 1u);
    // The tone's 10 ticks at 18.2 a second add to the 3 seconds, about 3.55 in all.
    EXPECT_NEAR(f.fe.clockSeconds() - start, 10 / 18.2 + 3, 0.01);

    for (int row = 21; row <= 23; ++row) {
        EXPECT_EQ(rowText(f.con, row), blanks + "x") << row;
        EXPECT_EQ(attrAt(f.con, row, 1), makeAttr(15, 0));
    }
    EXPECT_EQ(rowText(f.con, 20), std::string(80, 'x'));
    EXPECT_EQ(rowText(f.con, 24), std::string(80, 'x'));
    EXPECT_EQ(f.con.fg, 15);
    EXPECT_EQ(f.con.bg, 0);
}

TEST(MessageLine, EvenAndOverlongMessages) {
    Fixture f;
    showMessage(f.con, f.settings, "AB");
    showMessage(f.con, f.settings, std::string(78, 'L'));
    showMessage(f.con, f.settings, std::string(90, 'Z'));  // cut to 78
    ASSERT_EQ(f.fe.messages.size(), 3u);
    EXPECT_EQ(f.fe.messages[0], std::string(39, ' ') + "AB" + std::string(39, ' '));
    EXPECT_EQ(f.fe.messages[1], " " + std::string(78, 'L') + " ");
    EXPECT_EQ(f.fe.messages[2], " " + std::string(78, 'Z') + " ");
}

}  // namespace
}  // namespace tarvel
