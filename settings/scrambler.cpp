// FILECRPT: the key, the block layout and the pass over a file in place.
#include "settings/scrambler.h"

#include <algorithm>

#include "files/file_services.h"

namespace tarvel {

namespace {
constexpr std::size_t kLargestBlock = 4096;
}

std::string scrambleKey(std::string_view keySource) {
    std::string key(keySource);
    xorWithKey(key, kScrambleConstant);
    return key;
}

std::size_t scrambleBlockLength(std::size_t size, std::size_t keyLength) {
    std::size_t block = std::min(kLargestBlock, size);
    std::size_t remainder = keyLength == 0 ? 0 : size % keyLength;
    // A key longer than the largest block would make the length negative.
    block = remainder >= block ? 0 : block - remainder;
    return block == 0 ? size : block;
}

void scrambleText(std::string& content, std::string_view keySource) {
    std::string key = scrambleKey(keySource);
    std::size_t block = scrambleBlockLength(content.size(), key.size());
    for (std::size_t start = 0; start < content.size(); start += block) {
        std::string part = content.substr(start, block);
        xorWithKey(part, key);
        content.replace(start, part.size(), part);
    }
}

void scrambleFile(std::string_view fileName, std::string_view keySource) {
    std::string key = scrambleKey(keySource);
    int handle = openFile(fileName);
    if (lastCallFailed()) return;
    long size = fileSize(handle);
    if (size > 0) {
        auto total = static_cast<std::size_t>(size);
        std::string buffer(scrambleBlockLength(total, key.size()), '\0');
        std::size_t done = 0;
        while (!buffer.empty()) {
            // A short read (the file changed under us) ends the pass before
            // anything stale is written back.
            if (!readBlock(handle, buffer)) break;
            xorWithKey(buffer, key);
            seekTo(handle, static_cast<long>(done));
            if (lastCallFailed() || !writeBlock(handle, buffer)) break;
            done += buffer.size();
            if (total - done < buffer.size()) buffer.resize(total - done);
        }
    }
    closeFile(handle);
}

}  // namespace tarvel
