// Entry point: the program on the terminal front end.
#include <cstdio>

#include "frontends/terminal/terminal_frontend.h"
#include "screens/make_map.h"
#include "screens/make_movie.h"
#include "screens/retrieve_map.h"
#include "screens/watch_movie.h"
#include "settings/defaults_screen.h"
#include "shell/program.h"

// Refuses arguments, sets up the terminal front end and the screen table, runs the program until
// it throws ProgramEnded, and returns the status held in that exception.
int main(int argc, char**) {
    using namespace tarvel;
    if (argc > 1) {
        std::fputs("tarvel takes no arguments\n", stderr);
        return 2;
    }
    int status = 0;
    {
        // Program keeps a reference to con, and con is built from front, so they are made in this
        // order and destroyed in reverse at the block's end.
        auto front = makeTerminalFrontEnd();
        if (!front) return 1;
        Console con(*front);
        Program program(con);
        ScreenTable screens;
        screens.makeMap = makeMap;
        screens.retrieveMap = retrieveMap;
        screens.makeMovie = makeMovie;
        screens.watchMovie = watchMovie;
        screens.setDefaults = setDefaults;
        try {
            runProgram(program, screens);
        } catch (const ProgramEnded& end) {
            status = end.status;
        }
    }
    return status;
}
