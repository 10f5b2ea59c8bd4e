// The Set Defaults screen: the settings in a form of 19 fields edited in place,
// the time-zone table behind the UTC offset, the checks of the frequency kind,
// the beep answer and the cutoffs, F10 to save and Esc to leave.
#include "screens/defaults_screen.h"

#include <array>
#include <string>

#include "console/number_text.h"
#include "forms/validation.h"
#include "screens/colour_editor.h"
#include "screens/lock_wait.h"
#include "screens/screen_frame.h"
#include "settings/settings_file.h"

namespace tarvel {
namespace {

// Paints a form, writes the current settings over its masks and edits them in place until the user
// saves or leaves. The field loop in editDefaults keeps a field number from 1 to 19 and moves it
// by the exit that each field returns. Edits go straight into the program's settings, so Esc
// leaves them changed in memory, while F10 also writes the settings file. Both ways out require
// increasing cutoffs. After the form ends, the band sprites are compared with the display mode and
// rebuilt if they differ.
constexpr const char* kHints =
    "Esc - return to main menu       F6 - change map colors       F10 - save changes";

// The masks in these texts must line up with the columns used in showDefaultsValues and
// editOneField. For example, the Latitude prompt starts at column 2 and has 11 characters before
// its mask, so the value is printed and edited at column 13.
struct Label {
    int row;
    int column;
    const char* text;
};

// clang-format off
constexpr Label kPrompts[] = {
    { 6,  2, "Location:  _______________"},
    { 7,  2, "Latitude:  _____"},
    { 8,  2, "Longitude: ______"},
    {10,  2, "Time Zone:  ___"},
    {11,  2, "UTC Offset: ___"},
    {13,  2, "1st Cutoff Frequency: __._ MHz"},
    {14,  2, "2nd Cutoff Frequency: __._ MHz"},
    {15,  2, "3rd Cutoff Frequency: __._ MHz"},
    {17,  2, "Solar Flux: ___"},
    { 6, 40, "Frequency to Chart (HPF/MUF/FOT):  ___"},
    { 8, 40, "Duration of Error Messages:  _ seconds"},
    {10, 40, "Beep when done with Map or Movie?  _"},
    {12, 40, "Seconds between Tarvelon Frames:   _"},
    {14, 40, "Path to find Maps & Movies:"},
    {15, 45, "_:\\________________________"},
    {17, 40, "Change user data colors (F/B):"},
    {18, 40, "Change prompt colors (F/B):"},
    {19, 40, "Change text colors (F/B):"},
    {20, 40, "Change screen header colors (F/B):"},
    {21, 40, "Change screen footer colors (F/B):"},
};
// clang-format on
constexpr std::array<const char*, 5> kHelp = {
    "Use UpArrow, DownArrow, Tab,", "BackTab, and RETURN to move ", "among the various defaults. ",
    "Use F to change foreground  ", "and B to change background. ",
};
// The five help lines take rows 19 to 23; only the last one is printed without a line end.
constexpr int kHelpRow = 19;

// The colour cells: fields 15 to 19.
struct CellPlace {
    int row;
    int column;
};
// Indexed by field - 15, in the same order as the cases of colourPair: field 17 takes the cell at
// row 19, column 66, and edits the text colours. Change both together.
constexpr std::array<CellPlace, 5> kCells = {{{17, 71}, {18, 68}, {19, 66}, {20, 75}, {21, 75}}};

// Fields without a case of their own in editOneField index kCells, so raising this count needs a
// new case or a new cell as well.
constexpr int kFieldCount = 19;

constexpr const char* kCutoffMessage =
    "The 1st, 2nd, and 3rd Cutoff Frequencies must increase in frequency";
constexpr const char* kSaveFailedMessage = "The settings file could not be written";

struct ZoneOffset {
    const char* zone;
    float offset;
};
// Offsets in hours from UTC. The codes are compared exactly, and a zone that is not listed here
// makes the offset an editable field.
constexpr std::array<ZoneOffset, 10> kZones = {{{"UTC", 0},
                                                {"GMT", 0},
                                                {"EDT", -4},
                                                {"EST", -5},
                                                {"CDT", -5},
                                                {"CST", -6},
                                                {"MDT", -6},
                                                {"MST", -7},
                                                {"PDT", -7},
                                                {"PST", -8}}};

void printAt(Console& con, int row, int column, const std::string& text, bool lineEnd) {
    locate(con, row, column);
    printText(con, text, lineEnd);
}

// The number text without its sign position for 0 and above.
std::string signedText(float value) {
    std::string t = singleText(value);
    // Zero and positive numbers lose their first character, the place kept for a sign; a negative
    // number starts with its minus and is printed whole.
    return value >= 0 ? t.substr(1) : t;
}

// " 7.0" for 7, "14.5" for 14.5: right-aligned on the "__._" mask.
std::string cutoffText(float value) {
    std::string t = singleText(value);
    // For 7 the text gains ".0", loses its sign position and gets a blank in front, because it is
    // below 10. 14.5 already has a point and fills the mask without the blank. The first character
    // is dropped unchecked, so the value must not be negative; the cutoff fields accept 0 to 99.
    if (t.find('.') == std::string::npos) t += ".0";
    return (value < 10 ? " " : "") + t.substr(1);
}

std::string lastCharacter(float value) {
    // Keeps one digit for a mask one column wide. A value of 10 would show as 0, so this relies on
    // the range of 0 to 9 set for these fields in editOneField.
    return singleText(value).substr(singleText(value).size() - 1);
}

ColourPair& colourPair(Settings& s, int field) {
    // Returns a reference into the settings, so that a colour step on the result changes the
    // setting itself.
    switch (field) {
        case 15:
            return s.dataColours;
        case 16:
            return s.promptColours;
        case 17:
            return s.textColours;
        case 18:
            return s.headerColours;
        default:
            return s.footerColours;
    }
}

bool cutoffsIncrease(const Settings& s) {
    // Equal neighbours are refused too: 7, 7 and 14 fail.
    return s.cutoff1 < s.cutoff2 && s.cutoff2 < s.cutoff3;
}

// The offset of a zone in the table: worked out, or typed in for any other zone.
FieldExit editUtcOffset(Program& p, FieldExit last) {
    Settings& s = p.settings;
    bool known = false;
    for (const ZoneOffset& z : kZones) {
        if (s.timeZone == z.zone) {
            s.utcOffset = z.offset;
            known = true;
        }
    }
    // For an unlisted zone the offset starts from 0 on each visit to the field, and the user types
    // one from -13 to 13.
    if (!known) {
        s.utcOffset = 0;
        last = editNumberField(p.con, s, s.utcOffset, 11, 14, 3, 0, -13, 13);
    }
    printAt(p.con, 11, 14, singleText(s.utcOffset), true);
    // With a listed zone nothing was edited, so this is still the exit of the field before. Coming
    // down from field 4 the loop moves on to 6, and coming up from 6 it moves on to 4, which skips
    // the offset in either direction.
    return last;
}

// Edits one field; gives the exit the field loop acts on, and may move `field`.
FieldExit editOneField(Program& p, int& field, FieldExit last) {
    Console& con = p.con;
    Settings& s = p.settings;
    switch (field) {
        case 1:
            return editField(con, s, s.location, 6, 13, 15);
        case 2:
            return editNumberField(con, s, s.latitude, 7, 13, 5, 1, -89, 89);
        case 3:
            return editNumberField(con, s, s.longitude, 8, 13, 6, 1, -180, 180);
        case 4:
            return editField(con, s, s.timeZone, 10, 14, 3);
        case 5:
            return editUtcOffset(p, last);
        case 6:
            return editNumberField(con, s, s.cutoff1, 13, 24, 4, 1, 0, 99);
        case 7:
            return editNumberField(con, s, s.cutoff2, 14, 24, 4, 1, 0, 99);
        case 8:
            return editNumberField(con, s, s.cutoff3, 15, 24, 4, 1, 0, 99);
        case 9:
            return editNumberField(con, s, s.solarFlux, 17, 14, 3, 0, 65, 999);
        case 10: {
            FieldExit exit = editField(con, s, s.chartKind, 6, 75, 3);
            // The text is checked whichever key ended the edit. With a wrong kind the exit is
            // dropped, so even Esc or F10 does not end the form.
            if (s.chartKind == "HPF" || s.chartKind == "MUF" || s.chartKind == "FOT") return exit;
            showMessage(con, s, "Enter the upper frequency limit to plot: HPF, MUF, or FOT");
            --field;  // on to the Solar Flux field
            return FieldExit::None;
        }
        case 11:
            return editNumberField(con, s, s.messageSeconds, 8, 69, 1, 0, 0, 9);
        case 12: {
            FieldExit exit = editField(con, s, s.beepWhenDone, 10, 75, 1);
            if (s.beepWhenDone == "Y" || s.beepWhenDone == "N") return exit;
            showMessage(con, s, "Enter either Y or N");
            // A wrong answer is replaced by Y, and the None exit keeps the loop on this field, so
            // the user sees the new value and can confirm or change it.
            s.beepWhenDone = "Y";
            return FieldExit::None;
        }
        case 13:
            return editNumberField(con, s, s.frameSeconds, 12, 75, 1, 0, 0, 9);
        case 14: {
            FieldExit exit = editField(con, s, s.mapPath, 15, 45, 27);
            // The separator is added whatever key ended the edit, so the stored path ends in a
            // backslash and is never empty after this field.
            if (s.mapPath.empty() || s.mapPath.back() != '\\') s.mapPath += '\\';
            return exit;
        }
        default: {
            // Fields 15 to 19 become indexes 0 to 4.
            const CellPlace& cell = kCells[static_cast<std::size_t>(field - 15)];
            return editColourPair(p, colourPair(s, field), cell.row, cell.column);
        }
    }
}

// The field loop; ends on an Esc or F10 that the cutoffs allow.
void editDefaults(Program& p) {
    int field = 1;
    FieldExit last = FieldExit::None;
    while (true) {
        // The previous exit is passed in because editUtcOffset hands it back when it has nothing
        // to edit.
        last = editOneField(p, field, last);
        switch (last) {
            case FieldExit::NextField:
            case FieldExit::PageDown:
                ++field;
                break;
            case FieldExit::PreviousField:
            case FieldExit::PageUp:
                --field;
                break;
            case FieldExit::F6:
                editMapColours(p);
                break;
            case FieldExit::F10:
                // The order is checked here and on Esc instead of in the cutoff fields, so that
                // the three values can be changed one by one through states that are out of order.
                if (!cutoffsIncrease(p.settings)) {
                    // The wait object must exist before saveSettings runs, as it supplies the
                    // pause used when the folder is locked. Declared in the condition, it lives on
                    // through the else branch with the failure message. After a failed save the
                    // form stays open on the same field.
                    showMessage(p.con, p.settings, kCutoffMessage);
                } else if (const ScreenLockWait wait(p, kSettingsFileName);
                           saveSettings(p.settings)) {
                    return;
                } else {
                    showMessage(p.con, p.settings, kSaveFailedMessage);
                }
                break;
            case FieldExit::Escape:
                // Leaves without writing the file and without restoring earlier values.
                if (cutoffsIncrease(p.settings)) return;
                showMessage(p.con, p.settings, kCutoffMessage);
                break;
            case FieldExit::None:
                break;
        }
        // The field number wraps round: 20 becomes 1, and 0 becomes 19.
        if (field > kFieldCount) field = 1;
        if (field < 1) field = kFieldCount;
    }
}

// The mode the band sprites are built for: 1 or 2, or none for any other value.
int spriteMode(const Settings& s) {
    if (s.displayMode == 1) return 1;
    if (s.displayMode == 2) return 2;
    return 0;
}

}  // namespace

void drawDefaultsScreen(Program& p) {
    Console& con = p.con;
    const Settings& s = p.settings;
    // This function also runs after each colour step, when the console is already in text mode;
    // the mode is then not set again.
    if (con.mode != 0) textMode(con);
    setColours(con, 15, 0);
    clearScreen(con);
    drawScreenFrame(con, s, "SET DEFAULTS", 34, kHints);
    setPairColours(con, s.promptColours);
    for (const Label& l : kPrompts) printAt(con, l.row, l.column, l.text, true);
    setPairColours(con, s.textColours);
    for (std::size_t i = 0; i < kHelp.size(); ++i)
        printAt(con, kHelpRow + static_cast<int>(i), 2, kHelp[i], i + 1 < kHelp.size());
    setColours(con, 7, 0);
}

// Call this after drawDefaultsScreen, which clears the screen and prints the masks that these
// values cover.
void showDefaultsValues(Program& p) {
    Console& con = p.con;
    const Settings& s = p.settings;
    setPairColours(con, s.dataColours);
    printAt(con, 6, 13, s.location, true);
    printAt(con, 7, 13, signedText(s.latitude), true);
    printAt(con, 8, 13, signedText(s.longitude), true);
    printAt(con, 10, 14, s.timeZone, true);
    printAt(con, 11, 14, singleText(s.utcOffset), true);
    printAt(con, 13, 24, cutoffText(s.cutoff1), true);
    printAt(con, 14, 24, cutoffText(s.cutoff2), true);
    printAt(con, 15, 24, cutoffText(s.cutoff3), true);
    // Drops the sign position; the field's lower limit of 65 keeps the value positive.
    printAt(con, 17, 14, singleText(s.solarFlux).substr(1), true);
    printAt(con, 6, 75, s.chartKind, true);
    printAt(con, 8, 69, lastCharacter(s.messageSeconds), true);
    printAt(con, 10, 75, s.beepWhenDone, true);
    printAt(con, 12, 75, lastCharacter(s.frameSeconds), true);
    printAt(con, 15, 45, s.mapPath, true);
    // Each cell is drawn in the data colours, whichever pair it edits. A change to another pair
    // shows in the prompts, texts, header or footer when the screen is redrawn.
    for (const CellPlace& c : kCells) printAt(con, c.row, c.column, "F", true);
}

void setDefaults(Program& p) {
    drawDefaultsScreen(p);
    showDefaultsValues(p);
    editDefaults(p);
    // Maps are drawn with the sprites of the mode they were built for: rebuild
    // them when the display mode no longer matches.
    if (p.sprites.mode != spriteMode(p.settings)) {
        p.sprites = buildBandSprites(p.con, p.settings);
        textMode(p.con);
    }
}

}  // namespace tarvel
