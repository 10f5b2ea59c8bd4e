#include "frontends/terminal/terminal_check.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace tarvel {

const char* stringCapability(const char* name) {
    const char* s = tigetstr(name);
    // tigetstr's documented answer for a name that is not a string capability.
    const auto* notString = reinterpret_cast<const char*>(-1);  // NOLINT(performance-no-int-to-ptr)
    return s == notString ? nullptr : s;
}

std::string capability(const char* name) {
    const char* s = stringCapability(name);
    if (s == nullptr) return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close) {
                p = close;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

void dropPaletteReset() {
    // The library sends its own copy of the string, the one tigetstr gives:
    // that is made empty.
    char* reset = tigetstr("oc");
    const auto* notString = reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
    if (reset != nullptr && reset != notString) reset[0] = '\0';
}

std::string terminalTypeProblem(const char* term) {
    if (term == nullptr || term[0] == '\0') return "TERM is not set";
    const std::string name = term;
    int status = 0;
    // Loaded and dropped again: the front end loads its own.
    if (setupterm(term, STDOUT_FILENO, &status) != OK) {
        // setupterm sets -1 when it finds no database at all.
        if (status == -1) return "no terminal database to look up TERM='" + name + "' in";
        return "unknown terminal type TERM='" + name + "'";
    }
    bool canMove = stringCapability("cup") != nullptr;
    bool hardCopy = tigetflag("hc") > 0;
    bool generic = tigetflag("gn") > 0;
    // Frees the entry, so the three answers are taken beforehand.
    del_curterm(cur_term);
    if (hardCopy || generic || !canMove)
        return "the terminal type TERM='" + name + "' cannot move the cursor";
    return {};
}

std::string terminalProblem() {
    if (!isatty(STDIN_FILENO)) return "standard input is not a terminal";
    if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal";
    return terminalTypeProblem(std::getenv("TERM"));
}

}  // namespace tarvel
