// A form as a table of fields: where each field lies, how it is edited, the
// text it shows and the check F10 makes of it. Drawing, editing and checking
// all read the table, so that a field moves in one place. `Form` is the record
// the values live in; `Host` is what a field's own editor works on (the screen's
// program, say), for the fields a plain editor does not cover.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "console/console.h"
#include "console/number_text.h"
#include "forms/field_editor.h"
#include "forms/validation.h"
#include "settings/settings.h"

namespace tarvel {

// How a field is edited: the text editor, the number editor within a range
// (shown with `decimals`), or the field's own hook alone.
struct FieldEdit {
    enum Kind { Text, Number, Own } kind = Text;
    int decimals = 0;
    float minimum = 0, maximum = 0;
};
inline constexpr FieldEdit kTextEdit{FieldEdit::Text};
inline constexpr FieldEdit kOwnEdit{FieldEdit::Own};
constexpr FieldEdit numberEdit(int decimals, float minimum, float maximum) {
    return FieldEdit{FieldEdit::Number, decimals, minimum, maximum};
}

// The value a field edits: a text, a number or a colour pair of the form's
// record (a pair only through a field's own editor).
template <class Form>
struct FieldValue {
    std::string Form::*text = nullptr;
    float Form::*number = nullptr;
    ColourPair Form::*colours = nullptr;
    constexpr FieldValue() = default;
    constexpr FieldValue(std::string Form::*t) : text(t) {}    // NOLINT: implicit on purpose
    constexpr FieldValue(float Form::*n) : number(n) {}        // NOLINT: implicit on purpose
    constexpr FieldValue(ColourPair Form::*c) : colours(c) {}  // NOLINT: implicit on purpose
};

// The text a field shows: nothing, its text, the fill of its width, the number
// text of its value, its value through a print mask, a formatter's text of its
// value, or a fixed text.
struct FieldShow {
    enum Kind { Nothing, Text, Fill, Number, Mask, Formatter, Fixed } kind = Nothing;
    const char* mask = "";                   // Mask: the mask; Fixed: the text
    std::string (*format)(float) = nullptr;  // Formatter
};
inline constexpr FieldShow kShowNothing{};
inline constexpr FieldShow kShowText{FieldShow::Text};
inline constexpr FieldShow kShowFill{FieldShow::Fill};
inline constexpr FieldShow kShowNumber{FieldShow::Number};
constexpr FieldShow shownMasked(const char* mask) {
    return FieldShow{FieldShow::Mask, mask};
}
constexpr FieldShow shownBy(std::string (*format)(float)) {
    return FieldShow{FieldShow::Formatter, "", format};
}
constexpr FieldShow shownFixed(const char* text) {
    return FieldShow{FieldShow::Fixed, text};
}

// The check F10 makes of a field: the kind, its place among the form's checks
// (in rising order) and the message of a refusal.
struct FieldCheck {
    enum Kind { None, Date, Time, OptionalMapName } kind = None;
    int order = 0;
    const char* refusal = "";
};
inline constexpr FieldCheck kNoCheck{};

template <class Form, class Host = Form>
struct FormField {
    // Own: the whole edit; otherwise it runs after the edit, given its exit,
    // and gives the exit the form acts on (it may move `field`).
    using Hook = FieldExit (*)(Host& host, const FormField& f, int& field, FieldExit exit);
    int row = 0, column = 0, width = 0;
    FieldEdit edit;
    FieldValue<Form> value;
    FieldShow drawn;    // with the form
    FieldShow reshown;  // again after an edit (Nothing: as the editor left it)
    FieldCheck check;
    Hook hook = nullptr;
};

// The text `show` gives for field `f` of `form`.
template <class Form, class Host>
std::string shownText(const FormField<Form, Host>& f, const FieldShow& show, const Form& form) {
    const auto number = [&] { return form.*(f.value.number); };
    switch (show.kind) {
        case FieldShow::Text:
            return form.*(f.value.text);
        case FieldShow::Fill:
            return std::string(static_cast<std::size_t>(f.width), '_');
        case FieldShow::Number:
            return numberText(number(), f.edit.decimals);
        case FieldShow::Mask:
            return maskedText(show.mask, {static_cast<double>(number())});
        case FieldShow::Formatter:
            return show.format(number());
        case FieldShow::Fixed:
            return show.mask;
        case FieldShow::Nothing:
            break;
    }
    return {};
}

// Prints `show` of the field at its place, in the colours set; with `lineEnd`
// the cursor goes on to the next line as a print with a line end leaves it.
template <class Form, class Host>
void showField(Console& con, const FormField<Form, Host>& f, const FieldShow& show,
               const Form& form, bool lineEnd = false) {
    if (show.kind == FieldShow::Nothing) return;
    locate(con, f.row, f.column);
    printText(con, shownText(f, show, form), lineEnd);
}

// Draws every field of `fields` as the form shows it, in the colours set.
template <class Form, class Host>
void drawFields(Console& con, std::span<const FormField<Form, Host>> fields, const Form& form,
                bool lineEnd = false) {
    for (const FormField<Form, Host>& f : fields) showField(con, f, f.drawn, form, lineEnd);
}

// Edits field `f`; gives the exit the form acts on (a hook may move `field`).
template <class Form, class Host>
FieldExit editFormField(Console& con, const Settings& settings, const FormField<Form, Host>& f,
                        Form& form, Host& host, int& field, FieldExit last) {
    FieldExit exit = last;
    switch (f.edit.kind) {
        case FieldEdit::Own:
            return f.hook(host, f, field, last);
        case FieldEdit::Text:
            exit = editField(con, settings, form.*(f.value.text), f.row, f.column, f.width);
            break;
        case FieldEdit::Number:
            exit = editNumberField(con, settings, form.*(f.value.number), f.row, f.column, f.width,
                                   f.edit.decimals, f.edit.minimum, f.edit.maximum);
            break;
    }
    if (f.hook != nullptr) exit = f.hook(host, f, field, exit);
    if (f.reshown.kind != FieldShow::Nothing) {
        setColours(con, wholeNumber(settings.dataColours.fg), wholeNumber(settings.dataColours.bg));
        showField(con, f, f.reshown, form);
    }
    return exit;
}

// Whether the check of a field passes for the form's value.
template <class Form, class Host>
bool fieldPasses(const FormField<Form, Host>& f, const Form& form) {
    switch (f.check.kind) {
        case FieldCheck::Date:
            return isValidDate(form.*(f.value.text));
        case FieldCheck::Time:
            return isValidTime(form.*(f.value.text));
        case FieldCheck::OptionalMapName:
            return (form.*(f.value.text)).empty() || isValidMapName(form.*(f.value.text));
        case FieldCheck::None:
            break;
    }
    return true;
}

// The index of the first field (in check order) whose check fails, or none.
template <class Form, class Host>
std::optional<std::size_t> firstRefusedField(std::span<const FormField<Form, Host>> fields,
                                             const Form& form) {
    std::optional<std::size_t> refused;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldCheck& c = fields[i].check;
        if (c.kind == FieldCheck::None || fieldPasses(fields[i], form)) continue;
        if (!refused || c.order < fields[*refused].check.order) refused = i;
    }
    return refused;
}

}  // namespace tarvel
