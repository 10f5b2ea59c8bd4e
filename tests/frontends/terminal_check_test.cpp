// The check made before the front end starts: which terminal types can run the
// full screen, and why the others cannot.
#include "frontends/terminal/terminal_check.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvel {
namespace {

TEST(TerminalCheck, TerminalTypes) {
    struct Case {
        const char* term;
        std::string problem;
    };
    const Case cases[] = {
        {"xterm", ""},
        {"vt100", ""},
        {nullptr, "TERM is not set"},
        {"", "TERM is not set"},
        {"dumb", "the terminal type TERM='dumb' cannot move the cursor"},
        {"nosuchterm", "unknown terminal type TERM='nosuchterm'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminalTypeProblem(c.term), c.problem) << (c.term ? c.term : "(unset)");
}

}  // namespace
}  // namespace tarvel
