// Watch a movie: the scan of mapPath, the list screen with its directory line, F10
// to search another directory, and the player. The player runs its frames NAME.MOV,
// NAME.1, ... in a loop with pause and stepping; a failed frame load reaches it
// through the error trap's resume and is read back from lastErrorCode/lastErrorSite.
#include "screens/watch_movie.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "console/error.h"
#include "files/file_services.h"
#include "forms/validation.h"
#include "render/screen_image.h"
#include "screens/catalog_screen.h"

namespace tarvel {
namespace {

constexpr int kLastFrame = 999;
constexpr double kRestPerWork = 3.0;
constexpr double kDaySeconds = 86400.0;
constexpr std::string_view kTitle = "RETRIEVE A TARVELON";

enum class PlayEnd { BackToList, NotAMovie };

std::string frameFileName(const std::string& name, int n) {
    return n <= 0 ? name + ".MOV" : name + "." + std::to_string(n);
}

// Loads one frame; raises the error of a failed load, except that a file that
// is not an image raises Input past end of file when it is shorter than an
// image file.
void loadFrame(Console& con, const std::string& path) {
    const LoadOutcome outcome = loadScreenImage(con, path);
    if (outcome == LoadOutcome::NotAnImage) {
        long size = matchSize(path);
        bool cutShort =
            !lastCallFailed() && size >= 0 && size < static_cast<long>(kScreenImageFileBytes);
        if (cutShort) raiseError(errors::InputPastEnd, site::MovieFrame);
    }
    raiseLoadError(outcome, site::MovieFrame);
}

PlayEnd playMovie(Program& p, const std::string& name) {
    Console& con = p.con;
    const Settings& s = p.settings;
    selectMapScreen(p);
    bool stepping = false;
    int n = 0;
    auto stepBack = [&] {
        stepping = true;
        if (n > 0) n -= 2;
    };
    while (n <= kLastFrame) {
        const std::optional<KeyEvent> k = stepping ? nextKey(con) : pollKey(con);
        if (k) {
            if (*k == key::Esc) return PlayEnd::BackToList;
            if (*k == key::PgDn) {
                stepBack();
            } else if (*k == key::PgUp) {
                stepping = true;
            } else if (stepping) {
                stepping = false;
            } else {  // pause: the frame stays until one more key
                const KeyEvent next = nextKey(con);
                if (next == key::Esc) return PlayEnd::BackToList;
                if (next == key::PgDn) stepBack();
                if (next == key::PgUp) stepping = true;
            }
        }

        std::string file = frameFileName(name, n);
        const double started = secondsSinceMidnight(con);
        p.lastErrorCode = 0;
        p.lastErrorSite = 0;
        try {
            loadFrame(con, s.mapPath + file);
        } catch (const TarvelError& e) {
            if (!isResumable(e)) throw;
            recordResumedError(p, e);
        }
        if (p.lastErrorSite == site::MovieFrame && p.lastErrorCode == errors::FileNotFound) {
            p.lastErrorCode = 0;
            p.lastErrorSite = 0;
            if (n <= 0) {  // the first frame has gone since the scan: nothing to play
                drawCatalogScreen(p, kTitle);
                drawCatalogPage(con, s, p.movieCatalog, CatalogKind::Movie, p.movieSelection);
                showMessage(con, s, "'" + file + "' is no longer in the directory");
                return PlayEnd::BackToList;
            }
            n = 0;  // past the last frame: from the start, without the wait
            continue;
        }
        if (p.lastErrorSite == site::MovieFrame &&
            (p.lastErrorCode == errors::BadFileMode || p.lastErrorCode == errors::InputPastEnd ||
             p.lastErrorCode == errors::PathFileAccess)) {
            const bool unreadable = p.lastErrorCode == errors::PathFileAccess;
            p.lastErrorCode = 0;
            p.lastErrorSite = 0;
            textMode(con);
            showMessage(
                con, s,
                "'" + file + "' " +
                    (unreadable ? "cannot be read" : "is most definitely NOT a Tarvelon file"));
            return PlayEnd::NotAMovie;
        }
        // The frame is shown before the next is read, and the player then rests
        // at least three times as long as reading and showing it took, so that
        // it never works more than a quarter of the time.
        present(con);
        double work = secondsSinceMidnight(con) - started;
        if (work < 0) work += kDaySeconds;  // midnight passed
        waitSeconds(con, std::max(static_cast<double>(s.frameSeconds), kRestPerWork * work));
        ++n;
    }
    // After the thousandth frame the player stops until a key.
    if (pollKey(con)) waitForKey(con);
    waitForKey(con);
    return PlayEnd::BackToList;
}

}  // namespace

void watchMovie(Program& p) {
    const CatalogScreen screen{CatalogKind::Movie, kTitle,
                               "Please wait while I scan the directory for movies",
                               "There are no Tarvelons in the selected directory.", false};
    runCatalogScreen(p, screen, p.movieCatalog, p.movieSelection, [&p](const std::string& name) {
        return playMovie(p, name) == PlayEnd::NotAMovie ? AfterChoice::LeaveScreen
                                                        : AfterChoice::BackToList;
    });
}

}  // namespace tarvel
