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
#include "tests/fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = (tarvel::fuzz::scratchFolder() / "STORM.DES").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string line = tarvel::readDescriptionFile(path);
    if (line.find_first_of(std::string_view("\r\x1A", 2)) != std::string::npos) __builtin_trap();
    if (line.size() > size) __builtin_trap();
    return 0;
}
