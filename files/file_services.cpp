// File services on the host file system. DOS paths are mapped component by
// component: "\" and "/" separate directories, a leading drive letter is
// dropped, and each component is looked up without regard to case (an exact
// match is preferred, otherwise the first case-blind match in name order).
//
// Directory search sees regular files whose names are valid DOS 8.3 names
// (a base of 1 to 8 characters, optionally a point and an extension of 1 to 3,
// no second point, none of the characters DOS forbids). Other host names, such
// as "a.b.map" or "verylongname.map", are invisible to the search: they would
// not fit a 12-character name slot, and no base name plus an extension would
// open them. Listed names are given in capitals, each once, sorted by that
// capitalised name. Patterns follow the DOS rules: the name and extension are
// compared as fields of 8 and 3 characters, "?" matches any character or the
// blank padding, and "*" matches the rest of its field; so "*.MAP" finds
// "a.map" and "A.Map", and "*" alone finds only names without an extension.
// While a FolderCatalog is open for a directory, case-blind lookups there use
// its names, listed once, instead of listing the directory each time.
#include "files/file_services.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>
#include <unordered_map>

namespace tarvel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxPatternLength = 64;
constexpr std::size_t kNameSlotLength = 12;

bool failed = false;

void setResult(bool ok) {
    failed = !ok;
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upper(c);
    return out;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && upperText(a) == upperText(b);
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string_view dropDrive(std::string_view dosPath) {
    if (dosPath.size() >= 2 && dosPath[1] == ':' &&
        ((dosPath[0] >= 'A' && dosPath[0] <= 'Z') || (dosPath[0] >= 'a' && dosPath[0] <= 'z')))
        dosPath.remove_prefix(2);
    return dosPath;
}

std::vector<std::string> splitComponents(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (isSeparator(c)) {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

bool isDosNameCharacter(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 128) return true;
    if (u <= 32) return false;
    constexpr std::string_view forbidden = "\"*+,./:;<=>?[\\]|";
    return forbidden.find(c) == std::string_view::npos;
}

// The 11-character field form of a valid 8.3 name ("A.MAP" -> "A       MAP");
// nullopt for a name that is not a DOS name.
std::optional<std::string> dosFields(std::string_view name) {
    std::size_t point = name.find('.');
    std::string_view base = name.substr(0, point);
    std::string_view ext =
        point == std::string_view::npos ? std::string_view{} : name.substr(point + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
    if (point != std::string_view::npos && ext.empty()) return std::nullopt;
    for (char c : base)
        if (!isDosNameCharacter(c)) return std::nullopt;
    for (char c : ext)
        if (!isDosNameCharacter(c)) return std::nullopt;
    std::string fields(11, ' ');
    std::copy(base.begin(), base.end(), fields.begin());
    std::copy(ext.begin(), ext.end(), fields.begin() + 8);
    return upperText(fields);
}

std::atomic<long> readings{0};

// Entry names of a directory in the order it gives them; empty when it cannot be read.
std::vector<std::string> listedNames(const fs::path& dir) {
    ++readings;
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(d);
    return names;
}

// Entry names of a directory, sorted; empty when it cannot be read.
std::vector<std::string> entryNames(const fs::path& dir) {
    std::vector<std::string> names = listedNames(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Host names of one capitalised name, in name order.
using NameSet = std::vector<std::string>;

void insertName(NameSet& set, std::string name) {
    auto at = std::lower_bound(set.begin(), set.end(), name);
    if (at == set.end() || *at != name) set.insert(at, std::move(name));
}

// The open catalog: its directory's entry names by their capitalised form.
// Names are checked on disk before they are given out.
struct Catalog {
    fs::path dir;
    std::string dosDir;  // the directory part it was opened for
    bool found = false;  // the directory existed when it was opened
    std::unordered_map<std::string, NameSet> names;
    // The DOS fields of the capitalised names that are DOS names, for patterns.
    std::vector<std::pair<std::string, std::string>> fieldsOfNames;

    NameSet& namesOf(const std::string& upperName) {
        auto [at, added] = names.try_emplace(upperName);
        if (added)
            if (std::optional<std::string> fields = dosFields(upperName))
                fieldsOfNames.emplace_back(std::move(*fields), upperName);
        return at->second;
    }
};
std::mutex catalogMutex;
std::vector<Catalog> openCatalogs;  // innermost last

Catalog* catalogOf(const fs::path& dir) {
    for (auto it = openCatalogs.rbegin(); it != openCatalogs.rend(); ++it)
        if (it->dir == dir) return &*it;
    return nullptr;
}

bool entryExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The folder of an open catalog for `dirPart`, found when it was opened.
std::optional<fs::path> catalogFolder(std::string_view dirPart) {
    std::lock_guard<std::mutex> lock(catalogMutex);
    for (auto it = openCatalogs.rbegin(); it != openCatalogs.rend(); ++it)
        if (it->found && it->dosDir == dirPart) return it->dir;
    return std::nullopt;
}

// The first name of the catalog in `name`'s case-blind set that is still there.
std::optional<fs::path> findInCatalog(Catalog& catalog, const std::string& name) {
    auto found = catalog.names.find(upperText(name));
    if (found == catalog.names.end()) return std::nullopt;
    NameSet& same = found->second;
    for (auto it = same.begin(); it != same.end();) {
        if (entryExists(catalog.dir / *it)) return catalog.dir / *it;
        it = same.erase(it);
    }
    return std::nullopt;
}

// The entry of `dir` named `name` in any case: the exact name when it exists,
// otherwise the first case-blind match in name order.
std::optional<fs::path> findEntry(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    if (name == "." || name == "..") {
        fs::path p = dir / name;
        if (fs::exists(p, ec)) return p;
        return std::nullopt;
    }
    if (entryExists(dir / name)) return dir / name;
    {
        std::lock_guard<std::mutex> lock(catalogMutex);
        if (Catalog* catalog = catalogOf(dir)) return findInCatalog(*catalog, name);
    }
    for (const std::string& entry : entryNames(dir))
        if (sameNameIgnoringCase(entry, name)) return dir / entry;
    return std::nullopt;
}

// True when `dir` has a catalog that knows no name of `name`'s case-blind kind
// but `name` itself: a file created under it then lands on that name whether
// or not it is there now (others' new names in another case aside).
bool catalogHasOnly(const fs::path& dir, const std::string& name) {
    std::lock_guard<std::mutex> lock(catalogMutex);
    Catalog* catalog = catalogOf(dir);
    if (catalog == nullptr) return false;
    auto found = catalog->names.find(upperText(name));
    return found == catalog->names.end() ||
           (found->second.size() == 1 && *found->second.begin() == name);
}

// A name about to be created in `dir` joins its catalog.
void noteNewEntry(const fs::path& dir, const std::string& name) {
    std::lock_guard<std::mutex> lock(catalogMutex);
    if (Catalog* catalog = catalogOf(dir)) insertName(catalog->namesOf(upperText(name)), name);
}

// Where a DOS path starts: the root after a leading separator, else the
// current directory.
fs::path rootOf(std::string_view path) {
    return (!path.empty() && isSeparator(path.front())) ? fs::path("/") : fs::path(".");
}

// The host directory named by the directory part of a DOS path (everything
// before its last separator); the rest is returned in `lastName`.
std::string_view directoryPart(std::string_view dosPath, std::string& lastName) {
    dosPath = dropDrive(dosPath);
    std::size_t cut = dosPath.find_last_of("\\/");
    lastName = std::string(cut == std::string_view::npos ? dosPath : dosPath.substr(cut + 1));
    return cut == std::string_view::npos ? std::string_view{} : dosPath.substr(0, cut + 1);
}

std::optional<fs::path> findDirectoryPart(std::string_view dosPath, std::string& lastName) {
    std::optional<fs::path> dir = findHostPath(directoryPart(dosPath, lastName));
    std::error_code ec;
    if (!dir || !fs::is_directory(*dir, ec)) return std::nullopt;
    return dir;
}

// One field of a pattern: "*" fills the rest of the field with "?", and what
// follows it in the field is ignored; characters beyond the width are dropped.
std::string patternField(std::string_view text, std::size_t width) {
    std::string field(width, ' ');
    for (std::size_t i = 0; i < text.size() && i < width; ++i) {
        if (text[i] == '*') {
            std::fill(field.begin() + static_cast<long>(i), field.end(), '?');
            break;
        }
        field[i] = upper(text[i]);
    }
    return field;
}

std::string patternFields(std::string_view pattern) {
    std::size_t point = pattern.find('.');
    std::string_view base = pattern.substr(0, point);
    std::string_view ext =
        point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
    return patternField(base, 8) + patternField(ext, 3);
}

bool fieldsMatch(const std::string& pattern, const std::string& name) {
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

struct Match {
    std::string dosName;  // capitalised
    fs::path hostPath;
};

bool hasWildcard(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

// The capitalised name whose DOS fields a pattern without wildcards gives.
std::string nameOfFields(const std::string& fields) {
    std::string name = fields.substr(0, 8);
    name.erase(name.find_last_not_of(' ') + 1);
    std::string ext = fields.substr(8);
    ext.erase(ext.find_last_not_of(' ') + 1);
    return ext.empty() ? name : name + "." + ext;
}

// Adds the first regular file among `names` (one DOS name's host names, in
// name order) whose fields match `wanted`.
void addMatch(std::vector<Match>& matches, const fs::path& dir, const std::string& wanted,
              const NameSet& names) {
    for (const std::string& entry : names) {
        std::optional<std::string> fields = dosFields(entry);
        if (!fields || !fieldsMatch(wanted, *fields)) return;
        std::error_code ec;
        fs::path host = dir / entry;
        if (!fs::is_regular_file(host, ec)) continue;
        matches.push_back({upperText(entry), host});
        return;
    }
}

// Regular files in the pattern's directory whose names match, each DOS name
// once, sorted by it. Sets `ok` false for a bad pattern or a missing directory.
// With a catalog open for the directory its names serve, listed once: a name
// without wildcards is looked up, a pattern goes through them in order.
std::vector<Match> findMatches(std::string_view pattern, bool& ok) {
    ok = false;
    std::vector<Match> matches;
    if (pattern.empty() || pattern.size() > kMaxPatternLength) return matches;
    std::string namePattern;
    std::optional<fs::path> dir = catalogFolder(directoryPart(pattern, namePattern));
    if (!dir) dir = findDirectoryPart(pattern, namePattern);
    if (!dir || namePattern.empty()) return matches;
    ok = true;
    const std::string wanted = patternFields(namePattern);
    {
        std::lock_guard<std::mutex> lock(catalogMutex);
        if (const Catalog* catalog = catalogOf(*dir)) {
            if (!hasWildcard(namePattern)) {
                auto found = catalog->names.find(nameOfFields(wanted));
                if (found != catalog->names.end()) addMatch(matches, *dir, wanted, found->second);
                return matches;
            }
            for (const auto& [fields, upperName] : catalog->fieldsOfNames)
                if (fieldsMatch(wanted, fields))
                    addMatch(matches, *dir, wanted, catalog->names.at(upperName));
            std::sort(matches.begin(), matches.end(),
                      [](const Match& a, const Match& b) { return a.dosName < b.dosName; });
            return matches;
        }
    }
    // Without a catalog: each DOS name's host names in name order, as above.
    std::map<std::string, NameSet> byDosName;
    for (std::string& entry : listedNames(*dir)) {
        std::optional<std::string> fields = dosFields(entry);
        if (!fields || !fieldsMatch(wanted, *fields)) continue;
        NameSet& same = byDosName[upperText(entry)];
        insertName(same, std::move(entry));
    }
    for (const auto& [upperName, names] : byDosName) addMatch(matches, *dir, wanted, names);
    return matches;
}

}  // namespace

std::optional<fs::path> findHostPath(std::string_view dosPath) {
    dosPath = dropDrive(dosPath);
    fs::path current = rootOf(dosPath);
    for (const std::string& part : splitComponents(dosPath)) {
        std::optional<fs::path> next = findEntry(current, part);
        if (!next) return std::nullopt;
        current = *next;
    }
    return current;
}

std::optional<fs::path> hostPathForCreate(std::string_view dosPath) {
    std::string name;
    std::optional<fs::path> dir = catalogFolder(directoryPart(dosPath, name));
    if (!dir) dir = findDirectoryPart(dosPath, name);
    if (!dir || name.empty() || name == "." || name == "..") return std::nullopt;
    if (catalogHasOnly(*dir, name)) {
        noteNewEntry(*dir, name);
        return *dir / name;
    }
    if (std::optional<fs::path> existing = findEntry(*dir, name)) return existing;
    noteNewEntry(*dir, name);
    return *dir / name;
}

FolderCatalog::FolderCatalog(std::string_view dosDirectory) {
    std::string lastName;
    const std::string probe = std::string(dosDirectory) + "A";
    std::optional<fs::path> dir = findDirectoryPart(probe, lastName);
    Catalog catalog;
    catalog.dosDir = std::string(directoryPart(probe, lastName));
    if (dir) {
        catalog.found = true;
        catalog.dir = *dir;
        std::vector<std::string> entries = listedNames(*dir);
        catalog.names.reserve(entries.size());
        for (std::string& entry : entries) {
            NameSet& same = catalog.namesOf(upperText(entry));
            insertName(same, std::move(entry));
        }
    }
    std::lock_guard<std::mutex> lock(catalogMutex);
    openCatalogs.push_back(std::move(catalog));
}

FolderCatalog::~FolderCatalog() {
    std::lock_guard<std::mutex> lock(catalogMutex);
    openCatalogs.pop_back();
}

long folderReadings() {
    return readings.load();
}

int countMatches(std::string_view pattern) {
    bool ok = false;
    std::vector<Match> matches = findMatches(pattern, ok);
    setResult(ok);
    return static_cast<int>(matches.size());
}

void readMatchNames(std::vector<std::string>& slots) {
    if (slots.empty()) {
        setResult(false);
        return;
    }
    bool ok = false;
    std::vector<Match> matches = findMatches(slots[0], ok);
    if (!ok || matches.empty()) {
        setResult(false);
        return;
    }
    for (std::size_t i = 0; i < matches.size() && i + 1 < slots.size(); ++i) {
        std::string& slot = slots[i + 1];
        if (slot.size() < kNameSlotLength) {
            setResult(false);
            return;
        }
        std::string name = matches[i].dosName;
        name.resize(kNameSlotLength, ' ');
        std::copy(name.begin(), name.end(), slot.begin());
    }
    setResult(true);
}

long matchSize(std::string_view pattern) {
    bool ok = false;
    std::vector<Match> matches = findMatches(pattern, ok);
    std::error_code ec;
    if (ok && !matches.empty()) {
        std::uintmax_t size = fs::file_size(matches.front().hostPath, ec);
        if (!ec) {
            setResult(true);
            return static_cast<long>(size);
        }
    }
    setResult(false);
    return -1;
}

bool lastCallFailed() {
    return failed;
}

}  // namespace tarvel
