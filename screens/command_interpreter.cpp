// Item 6 of the main menu: the system's command interpreter, run by the front end.
#include "console/console.h"
#include "console/error.h"
#include "screens/program.h"

namespace tarvel {

void runCommandInterpreter(Program& p) {
    clearScreen(p.con);
    setColours(p.con, 7, 0);
    present(p.con);
    if (!p.con.front->runCommandInterpreter())
        raiseError(errors::FileNotFound, site::CommandInterpreter);
}

}  // namespace tarvel
