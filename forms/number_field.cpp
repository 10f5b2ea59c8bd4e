// Number fields: the text a number shows as in a field, and the field editor
// wrapped so that the field is left only with a number in range.
#include <cfloat>
#include <cmath>
#include <string>

#include "console/number_text.h"
#include "forms/validation.h"

namespace tarvel {
namespace {

// Only digits, points and signs; the value read from the text within range.
bool isAcceptable(const std::string& text, float minimum, float maximum) {
    if (text.find_first_not_of("0123456789.+-") != std::string::npos) return false;
    double read = readNumber(text);
    if (!(std::fabs(read) <= static_cast<double>(FLT_MAX))) return false;
    float value = static_cast<float>(read);
    return value >= minimum && value <= maximum;
}

}  // namespace

std::string numberText(float value, int decimals) {
    std::string text = singleText(value);
    if (value >= 0) text.erase(0, 1);
    if (decimals > 0 && text.find('.') == std::string::npos)
        text += "." + std::string(static_cast<std::size_t>(decimals), '0');
    return text;
}

FieldExit editNumberField(Console& con, const Settings& settings, float& value, int row, int column,
                          int width, int decimals, float minimum, float maximum) {
    std::string text = numberText(value, decimals);
    FieldExit exit = editField(con, settings, text, row, column, width);
    while (!isAcceptable(text, minimum, maximum)) {
        showMessage(con, settings,
                    "You must enter a number between " + singleText(minimum) + " and" +
                        singleText(maximum));
        exit = editField(con, settings, text, row, column, width);
    }
    value = static_cast<float>(readNumber(text));
    locate(con, row, column);
    printText(con, numberText(value, decimals), false);
    return exit;
}

}  // namespace tarvel
