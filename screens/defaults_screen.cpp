// The Set Defaults screen: the settings in a form of 19 fields edited in place,
// the time-zone table behind the UTC offset, the checks of the frequency kind,
// the beep answer and the cutoffs, F10 to save and Esc to leave.
#include "screens/defaults_screen.h"

#include <array>
#include <string>

#include "console/number_text.h"
#include "forms/form_table.h"
#include "forms/validation.h"
#include "screens/colour_editor.h"
#include "screens/lock_wait.h"
#include "screens/screen_frame.h"
#include "settings/settings_file.h"

namespace tarvel {
namespace {

// Shows the settings as a form and edits them in place in p.settings, so a change counts as soon
// as its field is done, not only on saving. The table of fields drives both the drawing and the
// editing; hooks in it add the checks and the special editors. Each edit returns a field exit,
// which the loop turns into a move, the map colour editor, a save or the end. The loop ends only
// while the three cutoffs increase. Labels are drawn before values, because the values go over the
// label masks.
constexpr const char* kHints =
    "Esc - return to main menu       F6 - change map colors       F10 - save changes";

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
// The five help lines take rows 19 to 23.
constexpr int kHelpRow = 19;

constexpr int kFieldCount = 19;

constexpr const char* kCutoffMessage =
    "The 1st, 2nd, and 3rd Cutoff Frequencies must increase in frequency";
constexpr const char* kSaveFailedMessage = "The settings file could not be written";

struct ZoneOffset {
    const char* zone;
    float offset;
};
// Zones are compared as exact text, letter case included, so "est" counts as a zone outside the
// table.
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
    return value >= 0 ? t.substr(1) : t;
}

// " 7.0" for 7, "14.5" for 14.5: right-aligned on the "__._" mask.
std::string cutoffText(float value) {
    // For 7 the number text " 7" becomes " 7.0", loses its sign position and gets one blank in
    // front: " 7.0". For 14.5 only the sign position goes, leaving "14.5".
    std::string t = singleText(value);
    if (t.find('.') == std::string::npos) t += ".0";
    return (value < 10 ? " " : "") + t.substr(1);
}

std::string lastCharacter(float value) {
    // Serves the one-digit settings, whose edit range is 0 to 9: for 5 the text " 5" gives "5".
    return singleText(value).substr(singleText(value).size() - 1);
}

bool cutoffsIncrease(const Settings& s) {
    // Both comparisons are strict: 7, 14, 21 passes, while 7, 7, 21 fails.
    return s.cutoff1 < s.cutoff2 && s.cutoff2 < s.cutoff3;
}

using DefaultsField = FormField<Settings, Program>;

// The offset of a zone in the table: worked out, or typed in for any other zone.
FieldExit editUtcOffset(Program& p, const DefaultsField& f, int& /*field*/, FieldExit last) {
    Settings& s = p.settings;
    // For a zone in the table nothing is typed and `last` goes back unchanged. The loop therefore
    // moves on in the direction it came from: down after the time zone, up after the first cutoff.
    bool known = false;
    for (const ZoneOffset& z : kZones) {
        if (s.timeZone == z.zone) {
            s.utcOffset = z.offset;
            known = true;
        }
    }
    if (!known) {
        // Each visit with an unlisted zone starts the edit from 0, so neither the offset of an
        // earlier zone nor one typed before is offered again.
        s.utcOffset = 0;
        last = editNumberField(p.con, s, s.utcOffset, f.row, f.column, f.width, f.edit.decimals,
                               f.edit.minimum, f.edit.maximum);
    }
    // Needed in both cases, since a table offset has so far been stored but not shown.
    showField(p.con, f, f.drawn, s, true);
    return last;
}

// A wrong kind is refused with its message and the cursor goes back to the
// Solar Flux field.
FieldExit checkChartKind(Program& p, const DefaultsField& /*f*/, int& field, FieldExit exit) {
    const Settings& s = p.settings;
    // Only the capital spellings pass.
    if (s.chartKind == "HPF" || s.chartKind == "MUF" || s.chartKind == "FOT") return exit;
    showMessage(p.con, s, "Enter the upper frequency limit to plot: HPF, MUF, or FOT");
    // The frequency kind is field 10, so this gives 9. The exit None makes the loop add no move of
    // its own, and the next edit opens on field 9.
    --field;  // on to the Solar Flux field
    return FieldExit::None;
}

FieldExit checkBeepAnswer(Program& p, const DefaultsField& /*f*/, int& /*field*/, FieldExit exit) {
    Settings& s = p.settings;
    if (s.beepWhenDone == "Y" || s.beepWhenDone == "N") return exit;
    // The exit passed in is dropped, so an Esc or F10 given with a wrong answer does not leave or
    // save. None keeps the loop on this field, now holding Y.
    showMessage(p.con, s, "Enter either Y or N");
    s.beepWhenDone = "Y";
    return FieldExit::None;
}

FieldExit endWithBackslash(Program& p, const DefaultsField& /*f*/, int& /*field*/, FieldExit exit) {
    std::string& path = p.settings.mapPath;
    // Catalog scans append patterns such as *.MAP directly to this path.
    if (path.empty() || path.back() != '\\') path += '\\';
    return exit;
}

FieldExit editColourCell(Program& p, const DefaultsField& f, int& /*field*/, FieldExit /*last*/) {
    // The field's member pointer selects which of the five colour pairs is stepped, so one hook
    // serves all five cells. The call redraws the whole screen after each step.
    return editColourPair(p, p.settings.*(f.value.colours), f.row, f.column);
}

std::string fluxText(float value) {
    // The edit range of 65 to 999 has no negative values, so the character removed is the blank
    // sign position.
    return singleText(value).substr(1);
}

// Typed in only for a zone outside the table.
constexpr FieldEdit kOffsetEdit{FieldEdit::Own, 0, -13, 13};
// The range up to 99 with one decimal fits the four characters of the "__._" mask.
constexpr FieldEdit kCutoffEdit = numberEdit(1, 0, 99);
// The upper limit of 9 keeps the value to one digit, which lastCharacter relies on.
constexpr FieldEdit kSecondsEdit = numberEdit(0, 0, 9);
// The letter has to be on the screen before its cell is edited: the blinking reads the character
// back from there and repaints it.
constexpr FieldShow kColourCell = shownFixed("F");

// The 19 fields in their order.
// clang-format off
constexpr std::array<DefaultsField, kFieldCount> kFields = {{
    //row col wd  edit                     value                     drawn                   reshown       check     hook
    { 6, 13, 15, kTextEdit,               &Settings::location,       kShowText,              kShowNothing, kNoCheck},
    { 7, 13,  5, numberEdit(1, -89, 89),  &Settings::latitude,       shownBy(signedText),    kShowNothing, kNoCheck},
    { 8, 13,  6, numberEdit(1, -180, 180),&Settings::longitude,      shownBy(signedText),    kShowNothing, kNoCheck},
    {10, 14,  3, kTextEdit,               &Settings::timeZone,       kShowText,              kShowNothing, kNoCheck},
    {11, 14,  3, kOffsetEdit,             &Settings::utcOffset,      shownBy(singleText),    kShowNothing, kNoCheck, editUtcOffset},
    {13, 24,  4, kCutoffEdit,             &Settings::cutoff1,        shownBy(cutoffText),    kShowNothing, kNoCheck},
    {14, 24,  4, kCutoffEdit,             &Settings::cutoff2,        shownBy(cutoffText),    kShowNothing, kNoCheck},
    {15, 24,  4, kCutoffEdit,             &Settings::cutoff3,        shownBy(cutoffText),    kShowNothing, kNoCheck},
    {17, 14,  3, numberEdit(0, 65, 999),  &Settings::solarFlux,      shownBy(fluxText),      kShowNothing, kNoCheck},
    { 6, 75,  3, kTextEdit,               &Settings::chartKind,      kShowText,              kShowNothing, kNoCheck, checkChartKind},
    { 8, 69,  1, kSecondsEdit,            &Settings::messageSeconds, shownBy(lastCharacter), kShowNothing, kNoCheck},
    {10, 75,  1, kTextEdit,               &Settings::beepWhenDone,   kShowText,              kShowNothing, kNoCheck, checkBeepAnswer},
    {12, 75,  1, kSecondsEdit,            &Settings::frameSeconds,   shownBy(lastCharacter), kShowNothing, kNoCheck},
    {15, 45, 27, kTextEdit,               &Settings::mapPath,        kShowText,              kShowNothing, kNoCheck, endWithBackslash},
    {17, 71,  1, kOwnEdit,                &Settings::dataColours,     kColourCell,            kShowNothing, kNoCheck, editColourCell},
    {18, 68,  1, kOwnEdit,                &Settings::promptColours,   kColourCell,            kShowNothing, kNoCheck, editColourCell},
    {19, 66,  1, kOwnEdit,                &Settings::textColours,     kColourCell,            kShowNothing, kNoCheck, editColourCell},
    {20, 75,  1, kOwnEdit,                &Settings::headerColours,   kColourCell,            kShowNothing, kNoCheck, editColourCell},
    {21, 75,  1, kOwnEdit,                &Settings::footerColours,   kColourCell,            kShowNothing, kNoCheck, editColourCell},
}};
// clang-format on

// Edits one field; gives the exit the field loop acts on, and may move `field`.
FieldExit editOneField(Program& p, int& field, FieldExit last) {
    // `field` counts from 1 and the table from 0, so it has to be within 1 to 19 here.
    return editFormField(p.con, p.settings, kFields[static_cast<std::size_t>(field - 1)],
                         p.settings, p, field, last);
}

// The field loop; ends on an Esc or F10 that the cutoffs allow.
void editDefaults(Program& p) {
    int field = 1;
    FieldExit last = FieldExit::None;
    while (true) {
        // The previous exit is handed in again because the UTC offset hook may return it as its
        // own result.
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
                // `field` stays as it is. The map colour editor redraws this screen and its values
                // before it returns, so the loop just goes on editing.
                editMapColours(p);
                break;
            case FieldExit::F10:
                // The cutoffs are checked before the file is touched. A refusal or a failed save
                // shows its message and keeps the form open on the same field; only a successful
                // save returns.
                if (!cutoffsIncrease(p.settings)) {
                    showMessage(p.con, p.settings, kCutoffMessage);
                } else if (const ScreenLockWait wait(p, kSettingsFileName);
                           saveSettings(p.settings)) {
                    return;
                } else {
                    // `wait` belongs to the whole if statement, so it still exists while this
                    // message is shown and is destroyed after it.
                    showMessage(p.con, p.settings, kSaveFailedMessage);
                }
                break;
            case FieldExit::Escape:
                // Leaving this way writes no file and undoes nothing: the edited values stay in
                // p.settings. Cutoffs out of order block it just as they block F10.
                if (cutoffsIncrease(p.settings)) return;
                showMessage(p.con, p.settings, kCutoffMessage);
                break;
            case FieldExit::None:
                break;
        }
        // The fields form a ring: down from 19 gives 20 and wraps to 1, up from 1 gives 0 and
        // wraps to 19. This also keeps the table index in range for the next edit.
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
    // This runs again after every colour step, so the mode is set only when the screen is not in
    // text mode already.
    if (con.mode != 0) textMode(con);
    setColours(con, 15, 0);
    clearScreen(con);
    drawScreenFrame(con, s, "SET DEFAULTS", 34, kHints);
    setPairColours(con, s.promptColours);
    for (const Label& l : kPrompts) printAt(con, l.row, l.column, l.text, true);
    setPairColours(con, s.textColours);
    // The last line is printed without a line end, unlike the four before it.
    for (std::size_t i = 0; i < kHelp.size(); ++i)
        printAt(con, kHelpRow + static_cast<int>(i), 2, kHelp[i], i + 1 < kHelp.size());
    setColours(con, 7, 0);
}

// Belongs after drawDefaultsScreen, which clears the screen and prints the empty masks that these
// values fill.
void showDefaultsValues(Program& p) {
    Console& con = p.con;
    const Settings& s = p.settings;
    setPairColours(con, s.dataColours);
    drawFields(con, std::span<const DefaultsField>(kFields), s, true);
}

void setDefaults(Program& p) {
    drawDefaultsScreen(p);
    showDefaultsValues(p);
    editDefaults(p);
    // Maps are drawn with the sprites of the mode they were built for: rebuild
    // them when the display mode no longer matches.
    if (p.sprites.mode != spriteMode(p.settings)) {
        p.sprites = buildBandSprites(p.con, p.settings);
        // Leaves the console in text mode whatever mode the building used.
        textMode(p.con);
    }
}

}  // namespace tarvel
