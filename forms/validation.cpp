// The checks of date texts (MM/DD or MM-DD), four-digit clock texts and the
// base names of map and movie files.
#include "forms/validation.h"

#include <string>

#include "console/number_text.h"

namespace tarvel {

bool isValidDate(std::string_view text) {
    const bool dash = text.find('-') != std::string_view::npos;
    const bool slash = text.find('/') != std::string_view::npos;
    if (dash == slash) return false;
    if (text.find_first_not_of("0123456789-/") != std::string_view::npos) return false;
    const std::size_t separator = text.find(dash ? '-' : '/');
    const double month = readNumber(text.substr(0, separator));
    const double day = readNumber(text.substr(separator + 1));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool isValidTime(std::string_view text) {
    if (text.size() != 4 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    return readNumber(text.substr(0, 2)) <= 24 && readNumber(text.substr(2, 2)) <= 59;
}

bool isValidMapName(std::string_view text) {
    return !text.empty() && text.size() <= 8 &&
           text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
               std::string_view::npos;
}

}  // namespace tarvel
