// The single-line field editor: the content padded with "_", replace on the
// first typed key, overwrite only, a blinking cursor cell painted by the
// editor itself, and the key that ended the edit returned to the caller.
#include "forms/field_editor.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace tarvel {
namespace {

constexpr char kFill = '_';
// Seconds between two changes of the cursor cell; the wait idles meanwhile.
constexpr double kBlinkSeconds = 0.27;

struct Colours {
    int fg = 7;
    int bg = 0;
};

// Characters before the first fill character (the whole text when none).
int contentLength(const std::string& content) {
    std::size_t fill = content.find(kFill);
    return static_cast<int>(fill == std::string::npos ? content.size() : fill);
}

// The state one key acts on.
struct Edit {
    std::string& content;
    int column;
    int last;
    int width;
    int cursor;
    bool replaceOnFirstKey;
    int keepInField(int c) const { return std::max(column, std::min(c, last)); }
};

// Acts on one (upper-cased) key, testing the keys in the editor's order;
// gives the exit when the key ends the edit. A key of no use rings the bell.
std::optional<FieldExit> act(Console& con, Edit& e, KeyEvent k) {
    if (k == key::Enter || k == key::Tab || k == key::Down) return FieldExit::NextField;
    if (k == key::Up) return FieldExit::PreviousField;
    if (k == key::Esc) return FieldExit::Escape;
    if (k == key::Backspace || k == key::Del) {
        e.cursor = e.keepInField(e.cursor - 1);
        e.content.resize(std::min(e.content.size(), static_cast<std::size_t>(e.cursor - e.column)));
    } else if (!k.extended() && k.ch >= 32 && k.ch <= 96) {
        const char typed = static_cast<char>(k.ch);
        auto at = static_cast<std::size_t>(e.cursor - e.column);
        if (at >= e.content.size()) e.content.resize(at + 1, kFill);
        e.content[at] = typed;
        e.cursor = e.keepInField(e.cursor + 1);
        if (e.replaceOnFirstKey) {
            e.content =
                typed + std::string(static_cast<std::size_t>(std::max(e.width - 1, 0)), kFill);
            e.replaceOnFirstKey = false;
        }
    } else if (k == key::Left) {
        e.cursor = e.keepInField(e.cursor - 1);
    } else if (k == key::Right) {
        e.cursor = e.keepInField(e.cursor + 1);
        e.replaceOnFirstKey = false;
    } else if (k == key::Home) {
        e.cursor = e.column;
    } else if (k == key::PgUp) {
        return FieldExit::PageUp;
    } else if (k == key::PgDn) {
        return FieldExit::PageDown;
    } else if (k == key::F10) {
        return FieldExit::F10;
    } else if (k == key::F6) {
        return FieldExit::F6;
    } else if (k == key::End) {
        e.cursor = e.keepInField(e.column + contentLength(e.content));
        e.replaceOnFirstKey = false;
    } else if (k == key::ShiftTab) {
        return FieldExit::PreviousField;
    } else {
        beep(con);
    }
    return std::nullopt;
}

}  // namespace

FieldExit editField(Console& con, const Settings& settings, std::string& content, int row,
                    int column, int width) {
    const Colours data{wholeNumber(settings.dataColours.fg), wholeNumber(settings.dataColours.bg)};
    const Colours reversed{data.bg, ((data.fg % 8) + 8) % 8};
    Edit e{content, column, column + std::max(width, 1) - 1, width, column, true};
    std::optional<FieldExit> exit;

    while (!exit) {
        // Redraw the whole field.
        if (static_cast<int>(content.size()) < width)
            content.append(static_cast<std::size_t>(width) - content.size(), kFill);
        setColours(con, data.fg, data.bg);
        locate(con, row, column);
        printText(con, content, false);

        // Wait for a key, changing the cursor cell every blink interval; the
        // first change after a redraw shows it reversed.
        bool reversedPhase = false;
        std::optional<KeyEvent> k;
        while (true) {
            locate(con, row, e.cursor);
            k = pollKey(con);
            if (k) break;
            if (waitForKeyOrTime(con, kBlinkSeconds)) continue;
            const Colours& paint = reversedPhase ? data : reversed;
            std::string shown(1, static_cast<char>(charAt(con, row, e.cursor)));
            setColours(con, paint.fg, paint.bg);
            locate(con, row, e.cursor);
            printText(con, shown, false);
            reversedPhase = !reversedPhase;
        }

        // Show the cursor cell normally again.
        std::string shown(1, static_cast<char>(charAt(con, row, e.cursor)));
        setColours(con, data.fg, data.bg);
        locate(con, row, e.cursor);
        printText(con, shown, false);
        exit = act(con, e, capital(*k));
    }

    std::size_t kept = content.find_last_not_of(kFill);
    content.resize(kept == std::string::npos ? 0 : kept + 1);
    return *exit;
}

}  // namespace tarvel
