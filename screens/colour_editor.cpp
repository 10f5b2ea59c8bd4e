// The colour cells (F and B step one text colour pair, the whole screen drawn
// again in the new colours) and the map colour editor on its sample picture.
#include "screens/colour_editor.h"

#include <cstdint>
#include <optional>
#include <string>

#include "console/error.h"
#include "render/screen_image.h"
#include "screens/defaults_screen.h"
#include "screens/screen_frame.h"

namespace tarvel {
namespace {

// Seconds between two changes of the blinking cell; the wait idles meanwhile.
constexpr double kBlinkSeconds = 0.27;

// Letters a to z in capitals, in the character and also in the scan code of
// an extended key (so scan code 112, 'p', reads as 80, Down).
KeyEvent capitals(KeyEvent k) {
    k = capital(k);
    if (k.extended() && k.scan >= 'a' && k.scan <= 'z')
        k.scan = static_cast<std::uint8_t>(k.scan - 'a' + 'A');
    return k;
}

// (old + 1) mod `modulus`, kept in 0 .. modulus - 1 also for a negative old value.
float stepped(float old, int modulus) {
    int rest = (wholeNumber(old) % modulus + modulus) % modulus;
    return static_cast<float>((rest + 1) % modulus);
}

void repaintCell(Console& con, int row, int column, int fg, int bg) {
    std::string shown(1, static_cast<char>(charAt(con, row, column)));
    setColours(con, fg, bg);
    locate(con, row, column);
    printText(con, shown, false);
}

}  // namespace

ColourCellKey editColourCell(Console& con, const Settings& settings, int row, int column) {
    const int fg = wholeNumber(settings.dataColours.fg);
    const int bg = wholeNumber(settings.dataColours.bg);
    const int reversedFg = bg;
    const int reversedBg = ((fg % 8) + 8) % 8;
    while (true) {
        setColours(con, fg, bg);
        bool reversedPhase = false;
        double lastChange = secondsSinceMidnight(con);
        std::optional<KeyEvent> k;
        while (true) {
            locate(con, row, column);
            k = pollKey(con);
            if (k) break;
            double elapsed = secondsSinceMidnight(con) - lastChange;
            if (elapsed >= 0 && elapsed < kBlinkSeconds) {
                waitForKeyOrTime(con, kBlinkSeconds - elapsed);
                continue;
            }
            lastChange = secondsSinceMidnight(con);  // also after midnight
            if (reversedPhase)
                repaintCell(con, row, column, fg, bg);
            else
                repaintCell(con, row, column, reversedFg, reversedBg);
            reversedPhase = !reversedPhase;
        }
        repaintCell(con, row, column, fg, bg);
        const KeyEvent c = capitals(*k);

        if (c == key::Enter || c == key::Tab || c == key::Down) return {FieldExit::NextField, 0};
        if (c == key::Up || c == key::ShiftTab) return {FieldExit::PreviousField, 0};
        if (c == key::Esc) return {FieldExit::Escape, 0};
        if (c == key::F10) return {FieldExit::F10, 0};
        if (c == key::F6) return {FieldExit::F6, 0};
        if (c == key::chr('F') || c == key::chr('B'))
            return {FieldExit::None, static_cast<char>(c.ch)};
        // Anything else means nothing here: no bell, wait again.
    }
}

void stepColour(ColourPair& pair, char step) {
    if (step == 'F')
        pair.fg = stepped(pair.fg, 16);
    else if (step == 'B')
        pair.bg = stepped(pair.bg, 8);
}

FieldExit editColourPair(Program& p, ColourPair& pair, int row, int column) {
    while (true) {
        ColourCellKey k = editColourCell(p.con, p.settings, row, column);
        if (k.exit != FieldExit::None) return k.exit;
        stepColour(pair, k.step);
        drawDefaultsScreen(p);
        showDefaultsValues(p);
    }
}

void editMapColours(Program& p) {
    Console& con = p.con;
    Settings& s = p.settings;
    const char* picture = nullptr;
    if (s.displayMode == 1) {
        graphicsMode(con, 1);
        setMapColours(con, wholeNumber(s.mapBackground), wholeNumber(s.mapPalette));
        picture = "DEFAULTS.PIC";
    } else if (s.displayMode == 2) {
        graphicsMode(con, 2);
        picture = "WORLD2.PIC";
    }
    if (picture != nullptr) raiseLoadError(loadScreenImage(con, picture), site::ColourPicture);
    locate(con, 22, 3);
    printText(con, "F   - change foreground", true);
    locate(con, 23, 3);
    printText(con, "B   - change background", true);
    locate(con, 24, 3);
    printText(con, "ESC - return to Set Defaults menu", false);
    present(con);

    while (true) {
        const KeyEvent k = capital(nextKey(con));
        if (k == key::chr('F')) {
            s.mapPalette = stepped(s.mapPalette, 2);
        } else if (k == key::chr('B')) {
            s.mapBackground = stepped(s.mapBackground, 16);
        } else if (k == key::Esc) {
            break;
        } else {
            continue;
        }
        // Only the four-colour screen has a background and palette to show.
        if (con.mode == 1) {
            setMapColours(con, wholeNumber(s.mapBackground), wholeNumber(s.mapPalette));
            present(con);
        }
    }

    textMode(con);
    drawDefaultsScreen(p);
    showDefaultsValues(p);
}

}  // namespace tarvel
