// The journal reader on any text: what it gives back holds only names the
// format may hold, and written again reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<Journal> journal = readJournal(text);
    if (!journal) return 0;
    for (const auto& [from, to] : journal->renames)
        if (!isStagedName(from) || !isBareName(to) || to.starts_with(kTemporaryPrefix))
            __builtin_trap();
    for (const std::string& name : journal->removals)
        if (!isBareName(name) || name.starts_with(kTemporaryPrefix)) __builtin_trap();
    std::optional<std::string> again = journalText(*journal);
    if (!again) __builtin_trap();
    std::optional<Journal> back = readJournal(*again);
    if (!back || back->renames != journal->renames || back->removals != journal->removals)
        __builtin_trap();
    return 0;
}
