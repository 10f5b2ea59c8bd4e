// Standard texts of the error numbers.
#include <utility>

#include "console/error.h"

namespace tarvel {

// Looks a number up by scanning a small fixed table, so the order of entries does not matter as
// long as each number appears once.
std::string_view errorText(int number) {
    // Static storage and string literals keep the returned view valid for the whole run; callers
    // need not copy it.
    static constexpr std::pair<int, std::string_view> kTexts[] = {
        {5, "Illegal function call"},  {6, "Overflow"},
        {7, "Out of memory"},          {9, "Subscript out of range"},
        {11, "Division by zero"},      {14, "Out of string space"},
        {52, "Bad file name or number"}, {53, "File not found"},
        {54, "Bad file mode"},         {57, "Device I/O error"},
        {61, "Disk full"},             {62, "Input past end of file"},
        {64, "Bad file name"},         {67, "Too many files"},
        {68, "Device unavailable"},    {70, "Permission denied"},
        {71, "Disk not ready"},        {72, "Disk-media error"},
        {75, "Path/File access error"}, {76, "Path not found"},
    };
    for (const auto& [n, text] : kTexts)
        if (n == number) return text;
    return "Unprintable error";
}

}  // namespace tarvel
