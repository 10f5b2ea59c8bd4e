// FILECRPT: the key, the block layout and the pass over the content.
#include "settings/scrambler.h"

#include <algorithm>

namespace tarvel {

namespace {
constexpr std::size_t kLargestBlock = 4096;

// XORs `text` with `key` repeated from its first byte.
void xorWithKey(std::string& text, std::string_view key) {
    if (key.empty()) return;
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(text[i] ^ key[i % key.size()]);
}
}  // namespace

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

}  // namespace tarvel
