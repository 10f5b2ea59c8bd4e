// F6 DOS Shell's screen side: the page cleared before the front end runs the
// command interpreter, and File not found only when the front end answers
// false (none started and the user not told why).
#include <gtest/gtest.h>

#include <string>

#include "console/error.h"
#include "frontends/headless/headless.h"
#include "screens/program.h"

namespace tarvel {
namespace {

TEST(CommandInterpreter, OnlyAFalseAnswerRaisesFileNotFound) {
    struct Case {
        bool answer;
        bool raises;
    };
    const Case cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        HeadlessFrontEnd fe;
        Console con(fe);
        Program p(con);
        textMode(con);
        setColours(con, 14, 1);
        printText(con, "MAIN MENU", false);
        fe.commandInterpreterStarts = c.answer;
        bool raised = false;
        try {
            runCommandInterpreter(p);
        } catch (const TarvelError& e) {
            raised = true;
            EXPECT_EQ(e.number, errors::FileNotFound);
            EXPECT_EQ(e.site, site::CommandInterpreter);
        }
        EXPECT_EQ(raised, c.raises) << c.answer;
        EXPECT_EQ(fe.commandInterpreterRuns, 1);
        EXPECT_EQ(rowText(con, 1), std::string(80, ' '));
        EXPECT_EQ(attrAt(con, 1, 1), makeAttr(14, 1));  // cleared in the colours before
    }
}

}  // namespace
}  // namespace tarvel
