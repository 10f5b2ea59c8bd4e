// Number fields, the checks of dates, times and names, the clock-text
// conversions, the timed message line and the clock wait.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "forms/field_editor.h"
#include "settings/settings.h"

namespace tarvel {

std::string numberText(float value, int decimals);
FieldExit editNumberField(Console& con, const Settings& settings, float& value, int row, int column,
                          int width, int decimals, float minimum, float maximum);
bool isValidDate(std::string_view text);
bool isValidTime(std::string_view text);
bool isValidMapName(std::string_view text);
float clockTextToHours(std::string_view text);
std::string hoursToClockText(float hours);
void showMessage(Console& con, const Settings& settings, std::string_view message);
// The message block and its tone, left on the screen until clearMessage.
void holdMessage(Console& con, std::string_view message);
void clearMessage(Console& con);
void waitSeconds(Console& con, double seconds);

}  // namespace tarvel
