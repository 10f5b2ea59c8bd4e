// Entry point: the program on the terminal front end.
#include <cstdio>
#include <exception>

#include "frontends/terminal/terminal_frontend.h"
#include "shell/program.h"

int main(int argc, char**) {
    using namespace tarvel;
    if (argc > 1) {
        std::fputs("tarvel takes no arguments\n", stderr);
        return 2;
    }
    int status = 0;
    {
        auto front = makeTerminalFrontEnd();
        if (!front) return 1;
        Console con(*front);
        Program program(con);
        ScreenTable screens;
        try {
            runProgram(program, screens);
        } catch (const ProgramEnded& end) {
            status = end.status;
        }
    }
    return status;
}
