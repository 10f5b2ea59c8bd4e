// The current UTC date and time for the tools' defaults: the system clock's,
// or the moment of --now YYYY-MM-DDTHH:MM (UTC), so that a run can be
// repeated for a chosen moment.
#pragma once

#include <string>

#include "tools/companion/arguments.h"

namespace tarvel::tools {

struct UtcMoment {
    int year = 2000, month = 1, day = 1;
    float hours = 0;  // decimal hours, 0 to below 24
};

// The moment of --now when given, else the system clock's; raises UsageError
// when --now is not such a moment.
UtcMoment currentUtc(const ParsedArgs& args);
// The system clock's moment.
UtcMoment clockUtc();

bool leapYear(int year);
// The calendar day after (year, month, day), into the next year after 31 December.
void nextDay(int& year, int& month, int& day);
// The calendar day before it.
void previousDay(int& year, int& month, int& day);
// "2027-01-04T13:00Z": the date and a UTC time of day, 0 to 24, to the minute.
std::string isoUtcText(int year, int month, int day, float utcHours);

}  // namespace tarvel::tools
