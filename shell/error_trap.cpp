// The one error trap: the movie player's frame load is resumed, every other
// error ends the program with the fatal report.
#include <string>

#include "shell/program.h"

namespace tarvel {

// Sorts an error by where it arose and by its number, and carries out either outcome. Only four
// numbers count as resumable, and only at the movie frame site; the same number from another site
// does not. A resumed error is kept in the Program record, while the fatal path prints a report,
// waits for a key and throws.
bool isResumable(const TarvelError& error) {
    return error.site == site::MovieFrame &&
           (error.number == 53 || error.number == 54 || error.number == 62 || error.number == 75);
}

void recordResumedError(Program& program, const TarvelError& error) {
    program.lastErrorCode = error.number;
    program.lastErrorSite = error.site;
}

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
    while (pollKey(con).empty()) waitForKeyOrTime(con, -1);
    // The report travels in the exception too, so a catcher can still read it once the console is
    // gone.
    throw ProgramEnded{1,
                       title + " " + std::to_string(error.number) + " " +
                           std::to_string(error.site) + "\n" + cause + "\n",
                       error};
}

}  // namespace tarvel
