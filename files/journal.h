// The journal of a file set: the renames of its temporary files over their
// targets and the removals that follow, by bare names in the journal's own
// folder. Each line is "R <temporary>\t<target>" or "D <name>"; the last is
// "END". A name that the format cannot hold or that could reach outside the
// folder is refused when written and ignored when read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvel {

// Every file of ours in a folder starts with this, which no DOS name can.
inline constexpr std::string_view kTemporaryPrefix = ".tarvel~";
// No journal is longer: one of a movie of 100,000 frames fits.
inline constexpr std::size_t kJournalMostBytes = 8 << 20;
// The journal's names: kTemporaryPrefix + this + "." + six characters.
inline constexpr std::string_view kJournalTag = "[set]";

// A name of one entry of a folder: not empty, no "/", not "." or "..", no
// control character (so no TAB, newline or NUL).
bool isBareName(std::string_view name);
bool isJournalName(std::string_view name);
// One of our temporary files that is not a journal.
bool isStagedName(std::string_view name);

struct Journal {
    std::vector<std::pair<std::string, std::string>> renames;  // temporary, target
    std::vector<std::string> removals;
};

// The journal's text; nullopt when a name is refused (a rename that is not
// from one of our staged names to a name that is not ours, or a removal of a
// name that is not bare or is ours) or it would be longer than kJournalMostBytes.
std::optional<std::string> journalText(const Journal& journal);
// The journal in `text`; nullopt when it is not complete (no "END" line at the
// end). Lines that are not well formed are left out.
std::optional<Journal> readJournal(std::string_view text);

}  // namespace tarvel
