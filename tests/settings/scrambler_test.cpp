// The scrambler: self-inverse for every length, the key, and the block layout
// of content longer than one block.
#include "settings/scrambler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tarvel {
namespace {

constexpr std::string_view kName = "TARVELII.DAT";

std::string randomBytes(std::size_t length, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

// Key byte i written out from its definition: key source XOR the constant.
char keyByte(std::string_view source, std::size_t i) {
    return static_cast<char>(source[i] ^ kScrambleConstant[i % kScrambleConstant.size()]);
}

// The scrambled bytes as an independent reading of the layout: blocks of
// min(4096, size) - (size mod L) bytes, the whole file when that is 0, and the
// key restarting at every block.
std::string expectedScramble(const std::string& bytes, std::string_view source) {
    std::size_t size = bytes.size();
    std::size_t keyLength = source.size();
    std::size_t block = (size < 4096 ? size : 4096) - size % keyLength;
    if (block == 0) block = size;
    std::string out = bytes;
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>(bytes[i] ^ keyByte(source, (i % block) % keyLength));
    return out;
}

// Scrambled bytes as the settings file holds them, checked against the
// independent reading above.
std::string scrambled(std::string bytes, std::string_view source) {
    scrambleText(bytes, source);
    return bytes;
}

TEST(ScrambleText, TwiceRestoresTheBytes) {
    for (std::size_t length :
         {0u, 1u, 5u, 11u, 12u, 13u, 700u, 4095u, 4096u, 4097u, 4100u, 4108u, 9001u, 12300u}) {
        std::string original = randomBytes(length, static_cast<unsigned>(length));
        std::string once = scrambled(original, kName);
        ASSERT_EQ(once.size(), length);
        if (length > 0) {
            EXPECT_NE(once, original) << length;
        }
        EXPECT_EQ(once, expectedScramble(original, kName)) << length;
        EXPECT_EQ(scrambled(once, kName), original) << length;
    }
}

TEST(ScrambleText, FiveBytesTakeTheFirstFiveKeyBytes) {
    const std::string original = "HELLO";
    std::string out = scrambled(original, kName);
    ASSERT_EQ(out.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(out[i], static_cast<char>(original[i] ^ keyByte(kName, i))) << i;
}

TEST(ScrambleText, LongContentRestartsTheKeyAtEachBlock) {
    // 5000 mod 12 = 8, so blocks are 4088 bytes: byte 4088 takes key byte 0,
    // not key byte 4088 mod 12 = 8.
    std::string out = scrambled(std::string(5000, '\0'), kName);
    ASSERT_EQ(out.size(), 5000u);
    EXPECT_EQ(out[4087], keyByte(kName, 4087 % 12));
    EXPECT_EQ(out[4088], keyByte(kName, 0));
    EXPECT_EQ(out[4999], keyByte(kName, (4999 - 4088) % 12));
    EXPECT_EQ(scrambleBlockLength(5000, 12), 4088u);
    EXPECT_EQ(scrambleBlockLength(4104, 12), 4096u);
    EXPECT_EQ(scrambleBlockLength(100, 12), 96u);
    EXPECT_EQ(scrambleBlockLength(5, 12), 5u);
}

TEST(ScrambleText, OtherKeySources) {
    std::string original = randomBytes(4500, 7);
    std::string once = scrambled(original, "AB");
    EXPECT_EQ(once, expectedScramble(original, "AB"));
    EXPECT_EQ(scrambled(once, "AB"), original);
}

}  // namespace
}  // namespace tarvel
