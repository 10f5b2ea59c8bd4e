// The catalog of saved maps and movies: the directory scan with its size test and
// descriptions, the paged list of 14 entries and the selection keys.
#include "screens/catalog.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "files/file_services.h"
#include "screens/screen_frame.h"

namespace tarvel {
namespace {

// Builds the list of saved maps or movies and lets the user pick one. The scan fills the caller's
// Catalog with files of exactly 16391 bytes that match the kind's pattern, then looks up a
// description for each by base name. The chooser loops: it draws the page holding the selection,
// waits for a key, moves the selection and keeps it inside the list. Entry numbers run from 1,
// while the array behind them starts at 0. The scan has to come first, since drawing and choosing
// only read the Catalog.
constexpr long kImageFileBytes = 16391;
constexpr int kPageEntries = 14;
constexpr int kFirstListRow = 7;
constexpr std::size_t kDescriptionWidth = 60;
// Room for a DOS name of 8 characters, a dot and 3 more: 8 + 1 + 3 = 12.
constexpr std::size_t kNameSlot = 12;

struct KindTexts {
    const char* pattern;
    const char* heading;
    std::string rule;
};

// Both rules put 15 characters before the description's dashes, 8 + 7 for maps and 10 + 5 for
// movies. Printed from column 4, the dashes start at column 19, where drawCatalogPage puts the
// descriptions.
KindTexts textsOf(CatalogKind kind) {
    if (kind == CatalogKind::Map)
        return {"*.MAP", "MAP NAME                             MAP DESCRIPTION",
                std::string(8, '-') + std::string(7, ' ') + std::string(60, '-')};
    return {"*.MOV", "MOVIE NAME                         MOVIE DESCRIPTION",
            std::string(10, '-') + std::string(5, ' ') + std::string(60, '-')};
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// The file names matching `pattern`, in directory order, without their padding.
std::vector<std::string> matchNames(const std::string& pattern) {
    int count = countMatches(pattern);
    if (lastCallFailed() || count <= 0) return {};
    // Slot 0 carries the pattern into readMatchNames and the names are read back from slot 1 on,
    // hence one slot more than the count.
    std::vector<std::string> slots(static_cast<std::size_t>(count) + 1,
                                   std::string(kNameSlot, ' '));
    slots[0] = pattern;
    readMatchNames(slots);
    if (lastCallFailed()) return {};
    std::vector<std::string> names;
    for (std::size_t i = 1; i < slots.size(); ++i) {
        std::string name = slots[i];
        // For an all-blank slot the search gives npos, and npos + 1 wraps to 0, so the whole text
        // is erased and the slot is dropped below.
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::string baseName(const std::string& fileName) {
    return fileName.substr(0, fileName.find('.'));
}

std::string fitDescription(std::string text) {
    // Pads a short text and cuts a long one, which keeps the entry's rule of exactly 60
    // characters.
    text.resize(kDescriptionWidth, ' ');
    return text;
}

int pageOf(int selection) {
    // Selections 1 to 14 give page 0 and 15 gives page 1; without the - 1, entry 14 would already
    // land on page 1.
    return (selection - 1) / kPageEntries;
}

}  // namespace

void scanCatalog(Catalog& catalog, CatalogKind kind, const Settings& settings) {
    catalog.count = 0;
    catalog.leftOut = false;
    const std::string& dir = settings.mapPath;
    // The folder is listed once for the scan: the names, each size and the
    // descriptions are looked up in that listing.
    const FolderCatalog listing(dir);
    for (const std::string& fileName : matchNames(dir + textsOf(kind).pattern)) {
        long size = matchSize(dir + fileName);
        if (lastCallFailed() || size != kImageFileBytes) continue;
        // Tested only after a file has passed the size test, so exactly 100 good files leave
        // leftOut false and the 101st sets it.
        if (catalog.count == kCatalogRoom) {
            catalog.leftOut = true;
            break;
        }
        CatalogEntry& entry = catalog.entries[static_cast<std::size_t>(catalog.count++)];
        entry.name = baseName(fileName);
        entry.description = std::string(kDescriptionWidth, ' ');
    }
    if (catalog.count == 0) return;

    std::vector<std::string> described = matchNames(dir + "*.DES");
    for (std::string& name : described) name = baseName(name);
    for (int i = 0; i < catalog.count; ++i) {
        CatalogEntry& entry = catalog.entries[static_cast<std::size_t>(i)];
        auto match = std::find_if(described.begin(), described.end(),
                                  [&](const std::string& d) { return sameName(d, entry.name); });
        // The file is read under the spelling found in the directory, because the match ignores
        // letter case. Without a match the 60 blanks set above stay.
        if (match != described.end())
            entry.description = fitDescription(readDescriptionFile(dir + *match + ".DES"));
    }
}

void drawCatalogPage(Console& con, const Settings& settings, const Catalog& catalog,
                     CatalogKind kind, int selection) {
    KindTexts texts = textsOf(kind);
    setPairColours(con, settings.textColours);
    locate(con, 5, 4);
    printText(con, texts.heading, true);
    locate(con, 6, 4);
    printText(con, texts.rule, true);

    int page = pageOf(selection);
    // A later page can hold fewer than 14 entries, so rows 7 to 20 are blanked first; otherwise
    // entries of the page shown before would remain below the last one.
    if (page > 0) {
        for (int row = kFirstListRow; row < kFirstListRow + kPageEntries; ++row) {
            locate(con, row, 1);
            printText(con, std::string(79, ' '), false);
        }
    }
    int first = page * kPageEntries + 1;
    // With 20 entries and selection 15, page is 1, first is 15 and last is min(28, 20) = 20; entry
    // 15 then goes to row 6 + (15 - 14) = 7.
    int last = std::min(first + kPageEntries - 1, catalog.count);
    for (int i = first; i <= last; ++i) {
        if (i == selection)
            setReversedPairColours(con, settings.textColours);
        else
            setPairColours(con, settings.textColours);
        const CatalogEntry& entry = catalog.entries[static_cast<std::size_t>(i - 1)];
        int row = kFirstListRow - 1 + (i - page * kPageEntries);
        locate(con, row, 4);
        printText(con, entry.name, true);
        locate(con, row, 19);
        printText(con, entry.description, true);
    }
    if (catalog.leftOut) {
        setPairColours(con, settings.textColours);
        locate(con, 21, 4);
        printText(con, "Only the first 100 are listed; further files were left out.", false);
    }
    setColours(con, 7, 0);
}

CatalogChoice chooseFromCatalog(Console& con, const Settings& settings, const Catalog& catalog,
                                CatalogKind kind, int& selection) {
    while (true) {
        drawCatalogPage(con, settings, catalog, kind, selection);
        KeyEvent k;
        // Ordinary characters are swallowed here. An extended key without a meaning gets through,
        // changes nothing and only causes a redraw.
        do {
            k = nextKey(con);
        } while (!k.extended() && k != key::Enter && k != key::Esc);

        if (k == key::Esc) return CatalogChoice::Leave;
        if (k.extended()) {
            if (k == key::F10) return CatalogChoice::ChangeDirectory;
            if (k == key::Up) selection -= 1;
            if (k == key::Down) selection += 1;
            if (k == key::PgUp) selection -= kPageEntries;
            if (k == key::PgDn) selection += kPageEntries;
            if (k == key::Home) selection = 1;
            if (k == key::End) selection = catalog.count;
        }
        // One clamp covers the moves above: PgDn from 10 in a list of 20 gives 24, then 20. The
        // inner max keeps the upper bound at 1 for an empty list, as clamp needs bounds in order.
        selection = std::clamp(selection, 1, std::max(1, catalog.count));
        if (k == key::Enter) return CatalogChoice::Chosen;
    }
}

void waitForKey(Console& con) {
    nextKey(con);
}

}  // namespace tarvel
