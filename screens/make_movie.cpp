// The Make a movie screen: a series of maps in which the time of day, the date
// or the solar flux steps through a range. PgUp and PgDn switch between the
// three modes; F10 (or F6) checks the form, writes the description file and
// draws the frames.
#include "screens/make_movie.h"

#include <array>
#include <utility>

#include "forms/form_clock.h"
#include "forms/form_table.h"
#include "forms/validation.h"
#include "render/map_generator.h"
#include "screens/form_common.h"
#include "screens/screen_frame.h"

namespace tarvel {

namespace {

constexpr std::array<const char*, 10> kExplanation = {
    "  A Tarvelon is a series of Tarvels showing how world wide propagation      ",
    "  conditions will vary as either time of day, day of year, or level of      ",
    "  solar flux changes.                                                       ",
    "",
    "  To see how propagation will change throughout the day, you can choose to  ",
    "  vary the time of day.  You would then select a starting time, ending time,",
    "  and a time increment.  In a similar manner, you can see seasonal changes  ",
    "  by varying the date, and sunspot cycle caused changes by varying the flux.",
    "",
    "  Use <PgDn> or <PgUp> to select either time, date, or solar flux variation.",
};
constexpr int kExplanationRow = 5;

constexpr const char* kHints =
    "Esc - return to main menu                                  F10 - make the movie";

constexpr const char* kInvalidDate = "Invalid date: the date must be in the form MM/DD or MM-DD";
constexpr const char* kInvalidTime =
    "Invalid time: the time must be in the 24 hour format (0500, 1730, etc)";
constexpr const char* kInvalidName =
    "Invalid file name:  use eight characters without file extension";

// Numbered from 1, so kModeFields is indexed with mode - 1. FluxMode must stay the last value,
// because drawModePart takes anything above it as a wrap to TimeMode.
enum Mode { TimeMode = 1, DateMode, FluxMode };

// One structure serves the three modes. The initial, final and step members describe the quantity
// that varies, while date, time and flux hold the ones that stay fixed; a mode's field table
// selects those it shows. The starting values here are overwritten by resetValues before the form
// is first shown.
struct MovieForm {
    int mode = TimeMode;
    int field = 0;  // the index in the mode's fields
    std::string initialTime, finalTime;
    float timeStep = 1;
    std::string initialDate, finalDate;
    float dateStep = 30;
    float initialFlux = 75, finalFlux = 225, fluxStep = 25;
    std::string date, time;
    float flux = 0;
    std::string name, description;
};

using MovieField = FormField<MovieForm>;

// A time field: an entry of fewer than 4 characters is expanded.
FieldExit expandTime(MovieForm& m, const MovieField& f, int& /*field*/, FieldExit exit) {
    // Reaches the entry through the field's pointer to a text member, so this hook may be set only
    // on text fields. An entry of 6 becomes 0600 in the form, and the exit is passed on unchanged.
    expandShortTime(m.*(f.value.text));
    return exit;
}

constexpr FieldEdit kFluxEdit = numberEdit(0, 65, 999);
constexpr FieldEdit kStepEdit = numberEdit(0, 1, 999);
constexpr FieldShow kMasked = shownMasked("###");
// The order is independent of the field's place on the screen: in time mode the date is the fourth
// field but carries order 1, ahead of the two times.
constexpr FieldCheck dateCheck(int order) {
    return FieldCheck{FieldCheck::Date, order, kInvalidDate};
}
constexpr FieldCheck timeCheck(int order) {
    return FieldCheck{FieldCheck::Time, order, kInvalidTime};
}

// The five fields of each mode, then the name and description all modes share.
// clang-format off
constexpr std::array<MovieField, 5> kTimeModeFields = {{
    //row col wd edit                       value                    drawn               reshown             check          hook
    {16, 19, 4, kTextEdit,                 &MovieForm::initialTime, kShowText,          kShowText,          timeCheck(2),  expandTime},
    {16, 42, 4, kTextEdit,                 &MovieForm::finalTime,   kShowText,          kShowText,          timeCheck(3),  expandTime},
    {16, 69, 3, numberEdit(1, 0.1f, 99),   &MovieForm::timeStep,    shownMasked("#.#"), shownMasked("#.#"), kNoCheck},
    {17, 19, 5, kTextEdit,                 &MovieForm::date,        kShowText,          kShowNothing,       dateCheck(1)},
    {17, 42, 3, kFluxEdit,                 &MovieForm::flux,        kMasked,            kMasked,            kNoCheck},
}};
// Time fields are shown again after an edit because expandTime can change what was typed; date
// fields have no such hook and are not.
constexpr std::array<MovieField, 5> kDateModeFields = {{
    {16, 19, 5, kTextEdit,                 &MovieForm::initialDate, kShowText,          kShowNothing,       dateCheck(1)},
    {16, 42, 5, kTextEdit,                 &MovieForm::finalDate,   kShowText,          kShowNothing,       dateCheck(2)},
    {16, 68, 3, kStepEdit,                 &MovieForm::dateStep,    kMasked,            kMasked,            kNoCheck},
    {17, 19, 4, kTextEdit,                 &MovieForm::time,        kShowText,          kShowText,          timeCheck(3),  expandTime},
    {17, 42, 3, kFluxEdit,                 &MovieForm::flux,        kMasked,            kMasked,            kNoCheck},
}};
// The fixed quantities here are date and time, so the fifth field is a time with its own check and
// not a flux as in the other two modes.
constexpr std::array<MovieField, 5> kFluxModeFields = {{
    {16, 19, 3, kFluxEdit,                 &MovieForm::initialFlux, kShowNumber,        kMasked,            kNoCheck},
    {16, 42, 3, kFluxEdit,                 &MovieForm::finalFlux,   kShowNumber,        kMasked,            kNoCheck},
    {16, 68, 3, kStepEdit,                 &MovieForm::fluxStep,    kMasked,            kMasked,            kNoCheck},
    {17, 19, 5, kTextEdit,                 &MovieForm::date,        kShowText,          kShowNothing,       dateCheck(1)},
    {17, 42, 4, kTextEdit,                 &MovieForm::time,        kShowText,          kShowText,          timeCheck(2),  expandTime},
}};
// The name's order of 9 lies above the orders 1 to 3 used by the mode fields, which leaves room
// for further checks before it.
constexpr std::array<MovieField, 2> kSharedFields = {{
    {19, 45,  8, kTextEdit,                &MovieForm::name,        kShowFill,          kShowNothing,       {FieldCheck::OptionalMapName, 9, kInvalidName}},
    {20, 36, 40, kTextEdit,                &MovieForm::description, kShowFill,          kShowNothing,       kNoCheck},
}};
// clang-format on

constexpr std::array<MovieField, 7> withSharedFields(const std::array<MovieField, 5>& mode) {
    // Copies the mode's five fields to indices 0 to 4 and the shared two to 5 and 6. The name thus
    // has the same index in each mode, which kNameField relies on.
    std::array<MovieField, 7> fields{};
    for (std::size_t i = 0; i < mode.size(); ++i) fields[i] = mode[i];
    for (std::size_t i = 0; i < kSharedFields.size(); ++i)
        fields[mode.size() + i] = kSharedFields[i];
    return fields;
}
// Must stay in the order of the Mode values: index 0 is time, 1 is date and 2 is flux.
constexpr std::array<std::array<MovieField, 7>, 3> kModeFields = {
    withSharedFields(kTimeModeFields), withSharedFields(kDateModeFields),
    withSharedFields(kFluxModeFields)};
// Both constants repeat what withSharedFields builds, 5 + 2 fields with the name at index 5, and
// have to change together with the tables.
constexpr int kFieldCount = 7;
constexpr int kNameField = 5;

// Needs a mode from 1 to 3. makeMovie can raise the mode to 4 for a moment, but drawModePart
// brings it back before it asks for the fields.
std::span<const MovieField> fieldsOf(const MovieForm& m) {
    return kModeFields[static_cast<std::size_t>(m.mode - 1)];
}

// Sets every value to its default, name and description included. Since drawModePart calls it,
// entries are lost on a change of mode and after a run.
void resetValues(Program& p, MovieForm& m) {
    FormClock clock = formClock(p.con, p.settings.utcOffset);
    std::string today = clock.date;
    std::string now = clock.time;
    m.initialTime = hoursToClockText(0);
    // The default range covers the whole day, from hour 0 to hour 24 in steps of one hour.
    m.finalTime = hoursToClockText(24);
    m.timeStep = 1;
    // The first five characters of the clock's date are month, separator and day. A date beginning
    // 03-15 gives 03-15 as the initial date and 12-15 as the final one; with the same day and
    // month 12, the default range can never run backwards.
    m.initialDate = today.substr(0, 5);
    m.finalDate = "12-" + today.substr(3, 2);
    m.dateStep = 30;
    m.initialFlux = 75;
    m.finalFlux = 225;
    m.fluxStep = 25;
    m.date = today.substr(0, 5);
    // Leaves out the character at index 2, the separator: 17:30 becomes 1730, the form the time
    // fields use.
    m.time = now.substr(0, 2) + now.substr(3, 2);
    m.flux = p.settings.solarFlux;
    m.name.clear();
    m.description.clear();
}

void drawModePart(Program& p, MovieForm& m) {
    Console& con = p.con;
    const Settings& s = p.settings;
    // The mode is raised without a limit by the page keys, so 4 becomes TimeMode here, before the
    // mode is used for the prompts or the fields.
    if (m.mode > FluxMode) m.mode = TimeMode;
    const std::string& z = s.timeZone;
    std::string row16, row17;
    switch (m.mode) {
        case TimeMode:
            // The spacing is tied to the columns in the field tables and to a time zone of three
            // characters. Printed from column 5, the first label ends at 17 and its field starts
            // at 19; the zone takes 24 to 26, the second label ends at 40 and its field starts at
            // 42. The blanks also wipe out the previous mode's values, because a change of mode
            // does not clear the screen.
            row16 = "Initial Time:      " + z + "   Final Time:      " + z +
                    "   Time Increment:        ";
            row17 = "        Date:                  Flux:           ";
            break;
        case DateMode:
            row16 = "Initial Date:            Final Date:            Date Increment:        ";
            row17 = "        Time:      " + z + "         Flux:           ";
            break;
        default:
            row16 = "Initial Flux:            Final Flux:            Flux Increment:        ";
            row17 = "        Date:                  Time:      " + z;
            break;
    }
    setPairColours(con, s.promptColours);
    printAt(con, 16, 5, row16);
    printAt(con, 17, 5, row17);
    printAt(con, 19, 8, "Optional file name to save Tarvelon:");
    printAt(con, 20, 8, "Optional movie description:");

    // Comes before drawFields so that the new mode opens with its defaults and not with what was
    // typed in the last one.
    resetValues(p, m);

    setPairColours(con, s.dataColours);
    drawFields(con, fieldsOf(m), m);
    // The old index may belong to a quite different field in the new mode, so editing starts again
    // at the first.
    m.field = 0;
}

// Used on entry and after a run, when the text page has to be built from nothing; a change of mode
// needs only drawModePart. The mode itself is kept.
void drawWholeScreen(Program& p, MovieForm& m) {
    Console& con = p.con;
    clearScreen(con);
    drawScreenFrame(con, p.settings, "MAKE A TARVELON", 33, kHints);
    setPairColours(con, p.settings.textColours);
    for (std::size_t i = 0; i < kExplanation.size(); ++i)
        if (*kExplanation[i] != '\0')
            printAt(con, kExplanationRow + static_cast<int>(i), 1, kExplanation[i]);
    drawModePart(p, m);
}

// Unlike the map form, nothing is copied back to the program, so the entries end with the form.
FieldExit editCurrent(Program& p, MovieForm& m) {
    int field = m.field;
    return editFormField(p.con, p.settings, fieldsOf(m)[static_cast<std::size_t>(m.field)], m, m,
                         field, FieldExit::None);
}

// The checks in their order; false (with the message shown and the field set)
// when one fails.
bool checkForm(Program& p, MovieForm& m) {
    const auto refused = firstRefusedField(fieldsOf(m), m);
    if (!refused) return true;
    // The index refers to the current mode's seven fields, and makeMovie edits that field next.
    m.field = static_cast<int>(*refused);
    showMessage(p.con, p.settings, fieldsOf(m)[*refused].check.refusal);
    return false;
}

// Turns the checked form into ranges for the generator. Flux, date and hour first get a range of
// one value, and the switch then opens the range of the quantity that the mode varies. In time
// mode with the defaults, the hours run from 0 to 24 by 1 while flux and date stay fixed.
MapRun runOf(const MovieForm& m) {
    MapRun run;
    run.fluxFrom = run.fluxTo = m.flux;
    run.fluxStep = 1;
    // In date mode the date read here is not on the form; the switch replaces both ends with the
    // initial and final dates.
    FormDate first = splitDate(m.date), last = first;
    run.dayStep = 1;
    run.hourFrom = run.hourTo = clockTextToHours(m.time);
    run.hourStep = 1;
    switch (m.mode) {
        case TimeMode:
            run.hourFrom = clockTextToHours(m.initialTime);
            run.hourTo = clockTextToHours(m.finalTime);
            run.hourStep = m.timeStep;
            break;
        case DateMode:
            first = splitDate(m.initialDate);
            last = splitDate(m.finalDate);
            run.dayStep = m.dateStep;
            break;
        default:
            run.fluxFrom = m.initialFlux;
            run.fluxTo = m.finalFlux;
            run.fluxStep = m.fluxStep;
            break;
    }
    // Stored after the switch, because date mode changes both ends there.
    run.monthFrom = first.month;
    run.dayFrom = first.day;
    run.monthTo = last.month;
    run.dayTo = last.day;
    // An empty name leaves saveName unset, just as no description is staged for it.
    if (!m.name.empty()) run.saveName = m.name + ".MOV";
    return run;
}

// Checks the form and makes the movie; after a run the whole screen is drawn
// afresh in the same mode.
void makeTheMovie(Program& p, MovieForm& m) {
    if (!checkForm(p, m)) return;
    MapRun run = runOf(m);
    // The name is tested first, so an unnamed movie never touches the description file. A failure
    // here returns to the name field with the other entries kept.
    if (!m.name.empty() &&
        !saveDescription(p, run.staged, p.settings.mapPath + m.name + ".DES", m.description)) {
        m.field = kNameField;
        return;
    }
    // Months are compared first and days only within the same month. Equal dates pass, but 12-15
    // to 01-15 is refused: no year is kept, so a range cannot cross the new year. Only date mode
    // can end up here, as the other modes use one date for both ends.
    if (run.monthFrom > run.monthTo || (run.monthFrom == run.monthTo && run.dayFrom > run.dayTo)) {
        // The description goes in place all the same.
        std::filesystem::path failed;
        // No run follows to put the staged files in place, so the commit is made here. It names
        // the file it failed on, which the report below needs.
        const CommitEnd put = commitFileSet(run.staged, failed);
        // Index 0 is Initial Date in date mode, the field that the message is about.
        m.field = 0;
        reportRunFailure(p, putResult(put, p.settings.mapPath, failed));
        showMessage(p.con, p.settings, "Initial Date must be earlier than Final Date");
        return;
    }
    // The run's files and the folder's lock go with it: the key wait holds nothing.
    RunResult result = generateMaps(p.con, p.settings, p.sprites, std::move(run));
    endRun(p);
    // Resets the form as well as drawing it, so the next movie starts from the defaults. The
    // failure notice has to follow, since the redraw clears the screen.
    drawWholeScreen(p, m);
    reportRunFailure(p, result);
}

}  // namespace

// Edits the current field and acts on the exit until Esc is pressed. The exits decide between
// moving to another field, changing the mode and making the movie, and the form lives only as long
// as this call.
void makeMovie(Program& p) {
    MovieForm m;
    drawWholeScreen(p, m);
    while (true) {
        switch (editCurrent(p, m)) {
            case FieldExit::PageUp:
            case FieldExit::PageDown:
                // Both page keys step forward through time, date and flux; the wrap from flux back
                // to time is made in drawModePart, which must therefore follow at once.
                ++m.mode;
                drawModePart(p, m);
                break;
            case FieldExit::NextField:
                // From index 6 the next field is 0, and from 0 the previous one is 6. The count is
                // the same in each mode, so it need not be asked from the table.
                m.field = (m.field + 1) % kFieldCount;
                break;
            case FieldExit::PreviousField:
                m.field = m.field == 0 ? kFieldCount - 1 : m.field - 1;
                break;
            case FieldExit::Escape:
                return;
            case FieldExit::F10:
            case FieldExit::F6:
                makeTheMovie(p, m);
                break;
            default:
                break;
        }
    }
}

}  // namespace tarvel
