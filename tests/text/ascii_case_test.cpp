#include "text/ascii_case.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tessary::text {
namespace {

struct FoldCase {
  std::uint8_t byte;
  std::uint8_t lower;
  std::uint8_t upper;
};

// The edges of both alphabets and the bytes one bit away from letters: a fold by
// setting or clearing bit 5 alone would move '@', '[', '`', '{' and the code page
// 437 and Latin-1 letters above 7Fh.
constexpr FoldCase kFolds[] = {
    {'@', '@', '@'},    {'A', 'a', 'A'},    {'M', 'm', 'M'},          {'Z', 'z', 'Z'},
    {'[', '[', '['},    {'`', '`', '`'},    {'a', 'a', 'A'},          {'z', 'z', 'Z'},
    {'{', '{', '{'},    {'0', '0', '0'},    {'\x10', '\x10', '\x10'}, {0x80, 0x80, 0x80},
    {0x9A, 0x9A, 0x9A}, {0xC1, 0xC1, 0xC1}, {0xE1, 0xE1, 0xE1},       {0xFA, 0xFA, 0xFA},
    {0xFF, 0xFF, 0xFF},
};

TEST(AsciiCaseTest, FoldsOnlyTheLettersOfAsciiInEveryCharacterType) {
  for (const FoldCase& c : kFolds) {
    SCOPED_TRACE(testing::Message() << "byte " << int{c.byte});
    EXPECT_EQ(AsciiLower(c.byte), c.lower);
    EXPECT_EQ(AsciiUpper(c.byte), c.upper);
    const auto asChar = static_cast<char>(c.byte);
    EXPECT_EQ(AsciiLower(asChar), static_cast<char>(c.lower));
    EXPECT_EQ(AsciiUpper(asChar), static_cast<char>(c.upper));
    EXPECT_EQ(AsciiLower(char32_t{c.byte}), char32_t{c.lower});
    EXPECT_EQ(AsciiUpper(char32_t{c.byte}), char32_t{c.upper});
  }
  // Characters beyond a byte whose low byte is a letter stay as they are.
  EXPECT_EQ(AsciiLower(char32_t{0x141}), char32_t{0x141});
  EXPECT_EQ(AsciiUpper(char32_t{0x161}), char32_t{0x161});
  EXPECT_EQ(AsciiLower(char32_t{0x212A}), char32_t{0x212A});  // the Kelvin sign
}

TEST(AsciiCaseTest, ComparesAndConvertsWholeNames) {
  EXPECT_TRUE(EqualIgnoringAsciiCase("Zebra.TSY", "zEBRA.tsy"));
  EXPECT_TRUE(EqualIgnoringAsciiCase("", ""));
  EXPECT_FALSE(EqualIgnoringAsciiCase("zebra", "zebr"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("zebra", "zebraz"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("a@", "a`"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("[", "{"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("\xC1", "\xE1"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("PATH", "PATI"));

  EXPECT_EQ(AsciiLowerCase("Page Z-1 \xC1\x80@["), "page z-1 \xC1\x80@[");
  EXPECT_EQ(AsciiUpperCase("page z-1 \xE1\x9A`{"), "PAGE Z-1 \xE1\x9A`{");
  EXPECT_EQ(AsciiUpperCase(""), "");
}

}  // namespace
}  // namespace tessary::text
