// The catalog scan of a folder whose file names come from the input: one name
// a line, each file 16391 bytes (the size of a map) when its line starts with
// "+", else a few bytes. The listed names are DOS names of listed files.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "render/screen_image.h"
#include "screens/catalog.h"
#include "tests/fuzz/scratch_folder.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel;
    const fs::path& folder = fuzz::scratchFolder();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) fs::remove_all(e.path(), ec);
    std::string text(reinterpret_cast<const char*>(data), size);
    int made = 0;
    for (std::size_t start = 0; start < text.size() && made < 64;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        start = end + 1;
        bool full = !name.empty() && name[0] == '+';
        if (full) name.erase(0, 1);
        if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
            name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
            continue;
        std::ofstream out(folder / name, std::ios::binary);
        out << std::string(full ? kScreenImageFileBytes : 3, 'x');
        ++made;
    }
    Settings settings;
    settings.mapPath = folder.string() + "/";
    for (CatalogKind kind : {CatalogKind::Map, CatalogKind::Movie}) {
        Catalog catalog;
        scanCatalog(catalog, kind, settings);
        if (catalog.count < 0 || catalog.count > kCatalogRoom) __builtin_trap();
        for (int i = 0; i < catalog.count; ++i) {
            const CatalogEntry& e = catalog.entries[static_cast<std::size_t>(i)];
            if (e.name.empty() || e.name.size() > 8 || e.description.size() != 60) __builtin_trap();
        }
    }
    return 0;
}
