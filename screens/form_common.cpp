// Pieces shared by the map and movie forms.
#include "screens/form_common.h"

#include <cmath>

#include "console/number_text.h"
#include "forms/validation.h"
#include "screens/catalog.h"
#include "screens/lock_wait.h"

namespace tarvel {

namespace {
// Longest notice fileNotice builds, counting the verb, the space after it, the file and the tail.
constexpr std::size_t kMessageRoom = 78;
constexpr std::string_view kOldFilesStay = "; the old files stay";
constexpr std::string_view kNewMovieStands = "; the new movie is whole";
}  // namespace

void printAt(Console& con, int row, int column, std::string_view text) {
    locate(con, row, column);
    printText(con, text, false);
}

// A dash is looked for before a slash, so "12-25" and "12/25" both give month 12 and day 25. With
// neither separator the whole text is read as the month and the day is 0.
FormDate splitDate(std::string_view text) {
    std::size_t sep = text.find('-');
    if (sep == std::string_view::npos) sep = text.find('/');
    if (sep == std::string_view::npos) return FormDate{static_cast<float>(readNumber(text)), 0};
    return FormDate{static_cast<float>(readNumber(text.substr(0, sep))),
                    static_cast<float>(readNumber(text.substr(sep + 1)))};
}

void expandShortTime(std::string& text) {
    if (text.size() >= 4) return;
    float hours = static_cast<float>(readNumber(text));
    float whole = std::floor(hours);
    // The floor decides, not the value itself: 24.5 has whole hours 24 and is converted, while
    // -0.5 floors to -1 and stays as typed.
    if (whole < 0 || whole > 24) return;
    text = hoursToClockText(hours);
}

std::string fileNotice(std::string_view what, std::string_view file, std::string_view tail) {
    std::string head = std::string(what) + " ";
    // The sizes are unsigned, so the verb and the tail together must leave at least three
    // characters. "Cannot write " takes 13 and "; the old files stay" takes 20, which leaves 45
    // for the file; a path of 50 characters is then shown as "..." and its last 42, keeping the
    // file name at its end.
    std::size_t room = kMessageRoom - head.size() - tail.size();
    if (file.size() <= room) return head + std::string(file) + std::string(tail);
    return head + "..." + std::string(file.substr(file.size() - (room - 3))) + std::string(tail);
}

bool saveDescription(Program& p, FileSet& staged, const std::string& file,
                     const std::string& description) {
    // Must outlive the staging call below, since the folder may be locked by another program while
    // the file is staged.
    const ScreenLockWait wait(p, file);
    if (stageDescriptionFile(staged, file, description)) return true;
    abandonFileSet(staged);
    showMessage(p.con, p.settings, fileNotice("Cannot write", file, kOldFilesStay));
    return false;
}

// The key wait comes before textMode because changing the mode would take the last frame off the
// screen. Callers draw their form again afterwards.
void endRun(Program& p) {
    if (p.settings.beepWhenDone == "Y") beep(p.con);
    waitForKey(p.con);
    textMode(p.con);
}

void reportRunFailure(Program& p, const RunResult& result) {
    switch (result.end) {
        case RunEnd::SaveFailed:
            // The promise about the old files is added only when the result vouches for it;
            // otherwise the notice ends with the file name.
            showMessage(p.con, p.settings,
                        fileNotice("Cannot write", result.failedFile,
                                   result.oldFilesStay ? kOldFilesStay : ""));
            break;
        case RunEnd::RemoveFailed:
            // The old frame is out of the movie's way: the new movie plays whole.
            showMessage(p.con, p.settings,
                        fileNotice("Cannot remove", result.failedFile, kNewMovieStands));
            break;
        case RunEnd::Completed:
        case RunEnd::Escaped:
            break;
    }
}

}  // namespace tarvel
