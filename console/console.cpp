// The text page, printing, the keyboard with the F9 soft key, the clock and the
// speaker. Graphics-page drawing lives in graphics_page.cpp.
#include "console/console.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/graphics_text.h"
#include "console/number_text.h"

namespace tarvel {

// Rounds to the nearest int, with halves going to the even neighbour in the default rounding mode:
// 2.5 gives 2 and 3.5 gives 4. NaN and the infinities give 0, and values beyond int's range stop
// at its ends, because casting them would be undefined.
int wholeNumber(double value) {
    if (!std::isfinite(value)) return 0;
    if (value > 2147483647.0) return 2147483647;
    if (value < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(std::nearbyint(value));
}

namespace {

int rowsOf(const Console&) {
    return kTextRows;
}
int colsOf(const Console& con) {
    return con.mode == 0 ? kTextCols : graphicsColumns(con);
}

// On the last row the cursor returns to column 1 of that same row. Nothing scrolls, so later text
// overwrites what stands there.
void lineEnd(Console& con) {
    con.col = 1;
    if (con.row < rowsOf(con)) ++con.row;
}

void putChar(Console& con, std::uint8_t ch) {
    int cols = colsOf(con);
    // The wrap is put off until a character needs the room, so a text that exactly fills a row
    // leaves the cursor on that row.
    if (con.col > cols) lineEnd(con);
    if (con.mode == 0) {
        if (con.row >= 1 && con.row <= kTextRows && con.col >= 1 && con.col <= kTextCols)
            con.text.cells[(con.row - 1) * kTextCols + (con.col - 1)] =
                Cell{ch, makeAttr(con.fg, con.bg)};
    } else {
        drawGraphicsChar(con, con.row, con.col, ch);
    }
    ++con.col;  // may stand one past the last column until the next character
}

}  // namespace

void textMode(Console& con) {
    // The mode is set first because clearScreen chooses which page to clear by it.
    con.mode = 0;
    clearScreen(con);
}

void clearScreen(Console& con) {
    if (con.mode == 0) {
        // Blanks take the current colours, so a new background must be set before clearing.
        con.text.cells.fill(Cell{' ', makeAttr(con.fg, con.bg)});
    } else {
        con.graphics.fill(0);
    }
    con.row = 1;
    con.col = 1;
    touch(con);
}

void setColours(Console& con, int fg, int bg) {
    // Keeps the low four bits, so 17 becomes 1. Cells already printed keep their own colours.
    con.fg = fg & 0x0F;
    con.bg = bg & 0x0F;
}

// Positions outside the page are moved to its nearest edge: row 0 becomes 1. The column limit
// follows the current mode.
void locate(Console& con, int row, int col) {
    con.row = row < 1 ? 1 : (row > kTextRows ? kTextRows : row);
    int cols = colsOf(con);
    con.col = col < 1 ? 1 : (col > cols ? cols : col);
}

// No control codes are interpreted: a newline character advances the column like any other, so
// line ends must be asked for with withLineEnd.
void printText(Console& con, std::string_view text, bool withLineEnd) {
    for (char c : text) putChar(con, static_cast<std::uint8_t>(c));
    if (withLineEnd) lineEnd(con);
    touch(con);
}

void printNumber(Console& con, double value, After then) {
    printText(con, singleText(static_cast<float>(value)) + " ", false);
    if (then == After::LineEnd) {
        lineEnd(con);
    } else if (then == After::NextZone) {
        // Zones are 14 columns wide and start at columns 1, 15, 29 and so on. From column 5, (4 /
        // 14 + 1) * 14 + 1 gives 15; from column 15, already a zone's start, it gives 29.
        int zone = ((con.col - 1) / 14 + 1) * 14 + 1;
        if (zone > colsOf(con)) {
            lineEnd(con);
        } else {
            con.col = zone;
        }
    }
}

void printMasked(Console& con, std::string_view mask, const std::vector<MaskValue>& values,
                 bool withLineEnd) {
    printText(con, maskedText(mask, values), withLineEnd);
}

// Reads the text page whatever the mode, so characters drawn on the graphics page are not found
// here.
int charAt(const Console& con, int row, int col) {
    return con.text.at(row, col).ch;
}
int attrAt(const Console& con, int row, int col) {
    return con.text.at(row, col).attr;
}

namespace {

// A line INPUT accepts as a number: blanks, a sign, digits with one point, an
// exponent, blanks.
bool isNumberLine(const std::string& line) {
    std::size_t i = 0, n = line.size();
    auto blanks = [&] {
        while (i < n && line[i] == ' ') ++i;
    };
    blanks();
    if (i == n) return true;  // an empty answer is 0
    if (line[i] == '+' || line[i] == '-') ++i;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        if (line[i] >= '0' && line[i] <= '9') {
            digits = true;
        } else if (line[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < n && std::strchr("eEdD", line[i]) != nullptr) {
        ++i;
        if (i < n && (line[i] == '+' || line[i] == '-')) ++i;
        bool expDigits = false;
        while (i < n && line[i] >= '0' && line[i] <= '9') ++i, expDigits = true;
        if (!expDigits) return false;
    }
    blanks();
    return i == n;
}

}  // namespace

double inputNumber(Console& con, std::string_view prompt) {
    while (true) {
        printText(con, std::string(prompt) + "? ", false);
        std::string line;
        while (true) {
            const KeyEvent k = nextKey(con);
            if (k.extended()) continue;  // extended keys are not typed
            const std::uint8_t c = k.ch;
            if (k == key::Enter) break;
            if (k == key::Backspace) {
                // With nothing typed, backspace is ignored, which keeps the prompt from being
                // erased.
                if (!line.empty()) {
                    line.pop_back();
                    // Step back, blank the character, then step back again because printing the
                    // blank moved the cursor on. With the cursor at column 8, column 7 is blanked
                    // and the cursor ends there.
                    if (con.col > 1) --con.col;
                    printText(con, " ", false);
                    --con.col;
                }
                continue;
            }
            // Control characters are dropped, and further typing is ignored once the line holds
            // 255 characters.
            if (c >= 32 && line.size() < 255) {
                line += static_cast<char>(c);
                printText(con, std::string(1, static_cast<char>(c)), false);
            }
        }
        lineEnd(con);
        // The line is checked before it is converted; a refused line prints the message and asks
        // again with the same prompt.
        if (isNumberLine(line)) return readNumber(line);
        printText(con, "Redo from start", true);
    }
}

std::optional<KeyEvent> pollKey(Console& con) {
    // Queued characters come before the keyboard, so a soft key's text is delivered whole and in
    // order ahead of later key presses.
    if (!con.typed.empty()) {
        const KeyEvent k = con.typed.front();
        con.typed.pop_front();
        return k;
    }
    con.front->present(con, false);
    auto k = con.front->readKey();
    if (k && *k == key::F9 && !con.softKeyF9.empty()) {
        for (char c : con.softKeyF9) con.typed.push_back(key::chr(c));
        // Recurses once at most, since the queue now holds the soft key's text. If no text is set,
        // F9 is returned as an ordinary key.
        return pollKey(con);
    }
    return k;
}

KeyEvent nextKey(Console& con) {
    while (true) {
        if (auto k = pollKey(con)) return *k;
        // The wait's result is not needed: the loop polls again, so waking without a key just
        // leads to another wait.
        waitForKeyOrTime(con, -1);
    }
}

bool waitForKeyOrTime(Console& con, double seconds) {
    // Characters still queued count as a key ready, otherwise the rest of a soft key's text would
    // sit waiting for a real key press.
    if (!con.typed.empty()) return true;
    return con.front->waitForKey(con, seconds);
}

void sleepSeconds(Console& con, double seconds) {
    if (seconds > 0) con.front->sleep(con, seconds);
}

double secondsSinceMidnight(Console& con) {
    return con.front->now().secondsSinceMidnight;
}

std::string dateText(const LocalTime& t) {
    char buf[32];
    // The remainders limit each field's digits so the text fits the buffer. June 21, 1990 gives
    // "06-21-1990".
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
    return buf;
}

std::string timeText(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return buf;
}

// Each call reads the clock afresh. For a date and time that agree across midnight, take one
// LocalTime and pass it to both text functions.
std::string dateText(Console& con) {
    return dateText(con.front->now());
}

std::string timeText(Console& con) {
    return timeText(con.front->now());
}

void beep(Console& con) {
    con.front->tone(kBeepHertz, kBeepTicks);
}

void tone(Console& con, double hertz, double ticks) {
    // Shows what has been drawn before the sound starts; beep sounds without this step.
    con.front->present(con, true);
    con.front->tone(hertz, ticks);
}

void present(Console& con) {
    con.front->present(con, true);
}

}  // namespace tarvel
