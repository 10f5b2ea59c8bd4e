// The journal's lines and the names they may hold.
#include "files/journal.h"

namespace tarvel {
namespace {

// Refusing our own prefix keeps a journal from renaming over or removing a staged file or another
// journal.
bool isTarget(std::string_view name) {
    return isBareName(name) && !name.starts_with(kTemporaryPrefix);
}

bool goodRename(std::string_view from, std::string_view to) {
    return isStagedName(from) && isTarget(to);
}

}  // namespace

bool isBareName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; the cast lets UTF-8 names through.
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || u < 32 || u == 127) return false;
    }
    return true;
}

bool isJournalName(std::string_view name) {
    if (!isBareName(name) || !name.starts_with(kTemporaryPrefix)) return false;
    name.remove_prefix(kTemporaryPrefix.size());
    // The 7 is the dot and six characters. For ".tarvel~[set].Ab12Cd" 12 characters remain after
    // the prefix: 5 of tag, then the dot at index 5.
    return name.size() == kJournalTag.size() + 7 && name.starts_with(kJournalTag) &&
           name[kJournalTag.size()] == '.';
}

bool isStagedName(std::string_view name) {
    return isBareName(name) && name.starts_with(kTemporaryPrefix) && !isJournalName(name);
}

// One refused name refuses the whole journal, since a partial one would commit only part of the
// set.
std::optional<std::string> journalText(const Journal& journal) {
    std::string text;
    for (const auto& [from, to] : journal.renames) {
        if (!goodRename(from, to)) return std::nullopt;
        text += "R " + from + "\t" + to + "\n";
    }
    for (const std::string& name : journal.removals) {
        if (!isTarget(name)) return std::nullopt;
        text += "D " + name + "\n";
    }
    text += "END\n";
    // finishLeftovers reads journals with this same limit, so a longer one could be written but
    // never finished.
    if (text.size() > kJournalMostBytes) return std::nullopt;
    return text;
}

std::optional<Journal> readJournal(std::string_view text) {
    // END is written last, so a text cut short fails here. "END\n" alone is a complete journal
    // with nothing to do.
    if (!text.ends_with("\nEND\n") && text != "END\n") return std::nullopt;
    Journal journal;
    while (!text.empty()) {
        const std::size_t cut = text.find('\n');
        const std::string_view line = text.substr(0, cut);
        text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
        if (line.starts_with("R ")) {
            const std::string_view rest = line.substr(2);
            const std::size_t tab = rest.find('\t');
            if (tab == std::string_view::npos) continue;
            // The split is at the first tab; a second one stays in the target, where isBareName
            // refuses it as a control character.
            const std::string_view from = rest.substr(0, tab), to = rest.substr(tab + 1);
            if (goodRename(from, to)) journal.renames.emplace_back(from, to);
        } else if (line.starts_with("D ")) {
            if (isTarget(line.substr(2))) journal.removals.emplace_back(line.substr(2));
        }
    }
    return journal;
}

}  // namespace tarvel
