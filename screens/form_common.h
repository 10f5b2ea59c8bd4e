// Pieces the Make a map and Make a movie forms share: printing at a place,
// splitting a checked date, the short-entry expansion of time fields, the
// description file written before a run, and what follows a run (beep, key
// wait, text page, notice of a file that could not be written or removed).
#pragma once

#include <string>
#include <string_view>

#include "render/map_generator.h"
#include "screens/program.h"

namespace tarvel {

void printAt(Console& con, int row, int column, std::string_view text);

struct FormDate {
    float month = 0;
    float day = 0;
};
// Month and day of a date text that passed isValidDate.
FormDate splitDate(std::string_view text);

// A time entry of fewer than 4 characters becomes the clock text of its value
// (6 gives 0600, an empty entry 0000); one whose whole hours lie outside 0 to 24
// stays as typed, so that the time check refuses it.
void expandShortTime(std::string& text);

// "Cannot write " and the file, cut at the front so that it and `tail` fit the message line.
std::string fileNotice(std::string_view what, std::string_view file, std::string_view tail = "");

// Stages the description file `file` (a DOS path) to go in place with the
// run's frames, so that a run that saves nothing leaves the old description;
// on failure shows a notice and returns false.
bool saveDescription(Program& p, FileSet& staged, const std::string& file,
                     const std::string& description);

// After generateMaps: the beep when it is wanted, the key wait with the last
// frame on the screen, and the text page.
void endRun(Program& p);
// The notice for a frame that could not be saved or an old frame that could
// not be removed; nothing for a run that completed or was stopped.
void reportRunFailure(Program& p, const RunResult& result);

}  // namespace tarvel
