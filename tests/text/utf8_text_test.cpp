/*
 * Checks how UTF-8 bytes become characters and characters become bytes, and how a character is
 * shown, measured in cells, composed with a mark and folded for a search. Tables drive decoding,
 * display and folding, each entry becoming a test under its own name; composing and encoding have
 * single tests. The decoder gives a length for ill-formed bytes too, and the loop over a whole
 * text relies on that to move on.
 */
#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessary::text {
namespace {

// For ill-formed bytes the character is U+FFFD, and the length is the number of bytes that this
// one replacement stands for.
struct DecodeCase {
  const char* name;
  std::string_view bytes;
  char32_t character;
  std::size_t length;
  bool valid;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheCharacterAndTheBytesItTakes) {
  const DecodeCase& c = GetParam();
  const DecodedCharacter decoded = DecodeCharacter(c.bytes);
  EXPECT_EQ(static_cast<std::uint32_t>(decoded.character), static_cast<std::uint32_t>(c.character));
  EXPECT_EQ(decoded.length, c.length);
  EXPECT_EQ(decoded.valid, c.valid);
}

// An ill-formed sequence takes the bytes that could still begin a character: E2 82 before an A
// gives length 2. Where the second byte is already out of range for its lead, as in E0 80, ED A0
// or F4 90, the lead alone is taken, giving 1. The literals are split before the A because it
// would otherwise be read as another digit of the hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeTest,
    testing::Values(
        DecodeCase{"Ascii", "Ab", U'A', 1, true},
        DecodeCase{"TwoBytes", "\xC3\xA9x", U'\u00E9', 2, true},
        DecodeCase{"ThreeBytes", "\xE2\x82\xAC", U'\u20AC', 3, true},
        DecodeCase{"WideCjk", "\xE6\xBC\xA2", U'\u6F22', 3, true},
        DecodeCase{"FourBytesEmoji", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
        DecodeCase{"HighestCharacter", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
        DecodeCase{"C1ControlDecodes", "\xC2\x85", U'\u0085', 2, true},
        DecodeCase{"StrayContinuation", "\x80\x80", kReplacementCharacter, 1, false},
        DecodeCase{"TruncatedThreeBytes",
                   "\xE2\x82"
                   "A",
                   kReplacementCharacter, 2, false},
        DecodeCase{"TruncatedAtTheEnd", "\xE2", kReplacementCharacter, 1, false},
        DecodeCase{"TruncatedFourBytes",
                   "\xF0\x9F\x98"
                   "A",
                   kReplacementCharacter, 3, false},
        DecodeCase{"OverlongTwoBytes", "\xC0\xAF", kReplacementCharacter, 1, false},
        DecodeCase{"OverlongThreeBytes", "\xE0\x80\xAF", kReplacementCharacter, 1, false},
        DecodeCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", kReplacementCharacter, 1, false},
        DecodeCase{"Surrogate", "\xED\xA0\x80", kReplacementCharacter, 1, false},
        DecodeCase{"AboveTheLastCharacter", "\xF4\x90\x80\x80", kReplacementCharacter, 1, false},
        DecodeCase{"ByteThatStartsNothing", "\xFF", kReplacementCharacter, 1, false},
        DecodeCase{"LeadFollowedByLead", "\xC3\xC3\xA9", kReplacementCharacter, 1, false}),
    [](const testing::TestParamInfo<DecodeCase>& each) { return std::string(each.param.name); });

// Decoding a whole text with maximal subparts: one U+FFFD per broken piece.
TEST(DecodeTest, ABrokenSequenceGivesOneReplacementAndTheTextAfterIt) {
  // E2 82 begins a three-byte character and becomes one U+FFFD. F0 must be followed by 90 to BF,
  // so F0 and 80 are two broken pieces and give two.
  const std::string_view bytes =
      "a\xE2\x82"
      "b\xF0\x80"
      "c";
  std::u32string decoded;
  for (std::size_t at = 0; at < bytes.size();) {
    const DecodedCharacter character = DecodeCharacter(bytes.substr(at));
    decoded += character.character;
    // The loop ends because the length is at least 1 for broken bytes too; a 0 would repeat the
    // same position forever.
    at += character.length;
  }
  EXPECT_EQ(decoded, U"a\uFFFDb\uFFFD\uFFFDc");
}

struct ShownCase {
  const char* name;
  char32_t character;
  char32_t shown;
  int width;
};

class ShownTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownTest, ShowsAsItselfOrAVisibleReplacementInItsCells) {
  const ShownCase& c = GetParam();
  EXPECT_EQ(static_cast<std::uint32_t>(ShownCharacter(c.character)),
            static_cast<std::uint32_t>(c.shown));
  // The width is asked of the original character, not of the one shown, so the two functions must
  // agree: a tab appears as U+2409 and takes 1 cell.
  EXPECT_EQ(CharacterWidth(c.character), c.width);
}

// A C0 control shows as the symbol at U+2400 plus its code, so 1B gives U+241B; Delete has its own
// at U+2421. C1 controls, direction marks, the line separator and values that are no character
// become U+FFFD in one cell. A combining mark stays itself and takes no cell, since it is drawn on
// its base.
INSTANTIATE_TEST_SUITE_P(
    Characters, ShownTest,
    testing::Values(
        ShownCase{"Letter", U'a', U'a', 1}, ShownCase{"Accented", U'\u00E9', U'\u00E9', 1},
        ShownCase{"CheckMark", U'\u2713', U'\u2713', 1},
        ShownCase{"WideCjk", U'\u6F22', U'\u6F22', 2},
        ShownCase{"WideEmoji", U'\U0001F600', U'\U0001F600', 2},
        ShownCase{"CombiningAcute", U'\u0301', U'\u0301', 0}, ShownCase{"Nul", U'\0', U'\u2400', 1},
        ShownCase{"Tab", U'\t', U'\u2409', 1}, ShownCase{"Escape", U'\x1B', U'\u241B', 1},
        ShownCase{"Delete", U'\x7F', U'\u2421', 1},
        ShownCase{"C1NextLine", U'\u0085', kReplacementCharacter, 1},
        ShownCase{"C1Csi", U'\u009B', kReplacementCharacter, 1},
        ShownCase{"RightToLeftOverride", U'\u202E', kReplacementCharacter, 1},
        ShownCase{"LeftToRightIsolate", U'\u2066', kReplacementCharacter, 1},
        ShownCase{"PopDirectionalIsolate", U'\u2069', kReplacementCharacter, 1},
        ShownCase{"RightToLeftMark", U'\u200F', kReplacementCharacter, 1},
        ShownCase{"ArabicLetterMark", U'\u061C', kReplacementCharacter, 1},
        ShownCase{"LineSeparator", U'\u2028', kReplacementCharacter, 1},
        ShownCase{"Surrogate", static_cast<char32_t>(0xD800), kReplacementCharacter, 1},
        ShownCase{"BeyondUnicode", static_cast<char32_t>(0x110000), kReplacementCharacter, 1}),
    [](const testing::TestParamInfo<ShownCase>& each) { return std::string(each.param.name); });

TEST(ComposeTest, AMarkComposesWithItsBaseOnlyWhereUnicodeHasTheCharacter) {
  EXPECT_EQ(ComposeCharacters(U'e', U'\u0301'), std::optional<char32_t>(U'\u00E9'));
  EXPECT_EQ(ComposeCharacters(U'A', U'\u030A'), std::optional<char32_t>(U'\u00C5'));
  // Unicode has no single character for this pair, so the caller gets nothing and the two stay
  // apart.
  EXPECT_EQ(ComposeCharacters(U'q', U'\u0301'), std::nullopt);
  EXPECT_EQ(ComposeCharacters(U'e', U'f'), std::nullopt);
}

// The trailing underscore keeps the type apart from the function FoldCase that the tests call.
struct FoldCase_ {
  const char* name;
  std::string_view text;
  std::string_view folded;
};

class FoldTest : public testing::TestWithParam<FoldCase_> {};

TEST_P(FoldTest, FoldsLetterCaseCharacterByCharacter) {
  EXPECT_EQ(FoldCase(GetParam().text), GetParam().folded);
}

// Folding maps one character to one character, so a small sharp s stays and a capital one becomes
// the small one. The number of bytes can still change: the Kelvin sign takes three and its k one,
// so an offset into the folded text is not one into the original. Capital and final sigma both
// fold to U+03C3, and ill-formed bytes are kept while the letters around them fold.
INSTANTIATE_TEST_SUITE_P(
    Texts, FoldTest,
    testing::Values(FoldCase_{"Ascii", "Page ONE 1", "page one 1"},
                    FoldCase_{"Accented", "D\xC3\x89J\xC3\x80", "d\xC3\xA9j\xC3\xA0"},
                    FoldCase_{"Greek", "\xCE\xA3\xCE\x8A\xCF\x82", "\xCF\x83\xCE\xAF\xCF\x83"},
                    FoldCase_{"Cyrillic", "\xD0\x9F\xD0\xA0", "\xD0\xBF\xD1\x80"},
                    FoldCase_{"SharpSStays",
                              "Stra\xC3\x9F"
                              "e",
                              "stra\xC3\x9F"
                              "e"},
                    FoldCase_{"CapitalSharpSIsOneCharacter", "\xE1\xBA\x9E", "\xC3\x9F"},
                    FoldCase_{"KelvinSign", "\xE2\x84\xAA", "k"},
                    FoldCase_{"WideUnchanged", "\xE6\xBC\xA2", "\xE6\xBC\xA2"},
                    FoldCase_{"IllFormedKept", "A\xFF\xE2\x82Z", "a\xFF\xE2\x82z"}),
    [](const testing::TestParamInfo<FoldCase_>& each) { return std::string(each.param.name); });

TEST(FoldTest, UpperAndLowerCaseFoldAlikeSoASearchFindsEither) {
  EXPECT_EQ(FoldCase("D\xC3\x89J\xC3\x80 VU"), FoldCase("d\xC3\xA9j\xC3\xA0 vu"));
  // The double s and the sharp s stay different, so a search for one spelling does not find the
  // other.
  EXPECT_NE(FoldCase("STRASSE"), FoldCase("Stra\xC3\x9F"
                                          "e"));
}

TEST(AppendUtf8Test, WritesEachLengthAndReplacesWhatIsNoCharacter) {
  std::string out;
  // One character for each encoded length, from one byte to four.
  for (const char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\U0001F600'}) AppendUtf8(out, c);
  // A surrogate has no UTF-8 form, so EF BF BD, which is U+FFFD, is appended in its place.
  AppendUtf8(out, static_cast<char32_t>(0xDC00));
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tessary::text
