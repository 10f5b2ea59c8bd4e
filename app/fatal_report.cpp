// The fatal report: every error the trap does not resume ends the program here.
#include "app/fatal_report.h"

#include <string>

namespace tarvel {

// Runs in runProgram's catch block, while the console still works. The report is shown there and
// also travels in the exception, so that it can be printed once the screen is gone.
void fatalReport(Console& con, const TarvelError& error) {
    const std::string title = "FATAL ERROR.  CALL VELMORANTWORKS";
    const std::string cause =
        std::string(errorText(error.number)) + " in line " + std::to_string(error.site);
    printText(con, title, false);
    printNumber(con, error.number, After::NextZone);
    printNumber(con, error.site, After::LineEnd);
    printText(con, "", true);
    printText(con, cause, true);
    printText(con, "", true);
    printText(con, "Hit any key to return to system", false);
    // The wait keeps the report readable, because the throw below takes the front end down.
    nextKey(con);
    throw ProgramEnded{1,
                       title + " " + std::to_string(error.number) + " " +
                           std::to_string(error.site) + "\n" + cause + "\n",
                       error};
}

}  // namespace tarvel
