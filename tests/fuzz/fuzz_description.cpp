// The description reader on any file contents: its line never holds the
// carriage return or end-of-file byte that ends it.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "screens/catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) __builtin_trap();
        return pattern;
    }();
    const std::string path = folder + "/STORM.DES";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string line = tarvel::readDescriptionFile(path);
    if (line.find_first_of(std::string_view("\r\x1A", 2)) != std::string::npos) __builtin_trap();
    if (line.size() > size) __builtin_trap();
    return 0;
}
