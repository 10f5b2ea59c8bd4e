// Four-digit clock texts (HHMM) to hours and back.
#include <cmath>
#include <string>

#include "console/number_text.h"
#include "forms/validation.h"

namespace tarvel {
namespace {

// The last two characters of "00" and the number text without its sign position.
std::string twoDigits(float value) {
    std::string text = "00" + singleText(value).substr(1);
    return text.substr(text.size() - 2);
}

}  // namespace

float clockTextToHours(std::string_view text) {
    const std::string_view last = text.size() < 2 ? text : text.substr(text.size() - 2);
    const auto hours = static_cast<float>(readNumber(text.substr(0, 2)));
    const auto minutes = static_cast<float>(readNumber(last));
    float result = hours + minutes / 60.0f;
    if (result > 24) result -= 24;
    return result;
}

// Whole hours outside 0 to 24 have no clock text: the number is given back in
// its field form (130 gives "130"), which the time check rejects.
std::string hoursToClockText(float hours) {
    const float whole = std::floor(hours);
    if (!(whole >= 0 && whole <= 24)) return numberText(hours, 0);
    const float minutes = (hours - whole) * 60.0f;
    return twoDigits(whole) + twoDigits(minutes);
}

}  // namespace tarvel
