// FILECRPT, the scrambler of the settings file: XORs a file's content with a
// key made from a text (the file's own name) and a fixed constant, in blocks
// whose length depends only on the file's length, so scrambling is its own
// inverse. The settings file is scrambled whole in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvel {

// The scrambler's fixed constant; files scrambled with another value cannot
// be read back.
inline constexpr std::string_view kScrambleConstant{"\x5A\xC3\x17\x8E\x3D\x61", 6};

// The key for a key source: the source XORed with the constant.
std::string scrambleKey(std::string_view keySource);

// The length of the blocks a file of `size` bytes is scrambled in, for a key of
// `keyLength` bytes; the last block may be shorter.
std::size_t scrambleBlockLength(std::size_t size, std::size_t keyLength);

// `content` XORed block by block with the key, the key restarting at each
// block.
void scrambleText(std::string& content, std::string_view keySource);

}  // namespace tarvel
