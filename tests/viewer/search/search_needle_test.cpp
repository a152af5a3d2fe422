#include "viewer/search/search_needle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessary::viewer {
namespace {

// A text sought, the bytes it is compared with from their start, and what the
// compare must give: the bytes the place takes, or nothing.
struct FoldCase {
  const char* name;
  std::string text;
  bool utf8;
  std::string bytes;
  std::optional<std::size_t> length;
};

class NeedleFolding : public ::testing::TestWithParam<FoldCase> {};

TEST_P(NeedleFolding, MatchesWhereTheFoldedCharactersAgree) {
  const FoldCase& c = GetParam();
  const SearchNeedle needle(c.text, c.utf8);
  EXPECT_EQ(needle.MatchAt(c.bytes), c.length);
  // The scan only stops at the bytes a place can begin with: a place it finds must
  // begin with one of them, or the search would step over it.
  if (c.length) {
    EXPECT_TRUE(needle.FirstBytes().Has(static_cast<std::uint8_t>(c.bytes.front())))
        << "first byte " << static_cast<int>(static_cast<std::uint8_t>(c.bytes.front()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Search, NeedleFolding,
    ::testing::Values(
        FoldCase{"AsciiEitherWay", "MiXeD", false, "mIxEd case", 5},
        FoldCase{"AsciiInUtf8", "MiXeD", true, "mixed", 5},
        FoldCase{"AccentedCapitalsFindSmall", "D\u00c9J\u00c0", true, "d\u00e9j\u00e0 vu", 6},
        FoldCase{"AccentedSmallFindCapitals", "d\u00e9j\u00e0", true, "D\u00c9J\u00c0", 6},
        FoldCase{"TheFirstCharacterBeyondAscii", "\u00c9t\u00e9", true, "\u00e9t\u00e9", 5},
        FoldCase{"Cyrillic", "\u041f\u0420\u0418\u0412\u0415\u0422", true,
                 "\u043f\u0440\u0438\u0432\u0435\u0442", 12},
        // Final sigma folds to sigma.
        FoldCase{"GreekFinalSigma", "\u039f\u0394\u039f\u03a3", true, "\u03bf\u03b4\u03bf\u03c2",
                 8},
        // A capital of another length: the Kelvin sign is three bytes, k one.
        FoldCase{"KelvinSignIsK", "k", true, "\u212a", 3},
        FoldCase{"TheKelvinSignFindsK", "\u212aelvin", true, "kelvin", 6},
        FoldCase{"TheKelvinSignFindsCapitalK", "\u212aelvin", true, "KELVIN", 6},
        // Simple folding: one character for one, so sharp s is not "ss".
        FoldCase{"SharpSIsNotSs", "STRASSE", true, "Stra\u00dfe", std::nullopt},
        FoldCase{"CapitalSharpSIsSharpS", "\u1e9e", true, "\u00df", 2},
        FoldCase{"OtherLettersDiffer", "d\u00e9j\u00e0", true, "deja", std::nullopt},
        // Ill-formed bytes match only themselves.
        FoldCase{"IllFormedByteItself", "a\xff", true, "A\xff", 2},
        FoldCase{"IllFormedByteIsNoCharacter", "\xc3", true, "\xc3\xa9", std::nullopt},
        // Code page 437: A to Z fold, nothing else (0x90 is E acute, 0x82 e acute).
        FoldCase{"Cp437AsciiFolds", "CAF\x90", false, "caf\x90", 4},
        FoldCase{"Cp437BeyondAsciiDoesNotFold", "caf\x90", false, "caf\x82", std::nullopt},
        FoldCase{"Cp437ReadsNoUtf8", "D\u00c9J\u00c0", false, "d\u00e9j\u00e0", std::nullopt},
        FoldCase{"ShorterBytes", "needle", true, "need", std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

// Over a document line as it stands, from the byte a place may begin at: link
// marks that the screen drops are passed over.
struct MarksCase {
  const char* name;
  std::string text;
  std::string line;
  bool matches;
  std::size_t stoppedAt;  // bytes compared: the place's length, or where it failed
};

class NeedleOverMarks : public ::testing::TestWithParam<MarksCase> {};

TEST_P(NeedleOverMarks, PassesOverTheMarksTheScreenDrops) {
  const MarksCase& c = GetParam();
  std::size_t stopped = 0;
  EXPECT_EQ(SearchNeedle(c.text, true).MatchesOverMarks(c.line, stopped), c.matches);
  // The search tells a link text cut short from a real mismatch by this.
  EXPECT_EQ(stopped, c.stoppedAt);
}

INSTANTIATE_TEST_SUITE_P(
    Search, NeedleOverMarks,
    ::testing::Values(MarksCase{"IntoALink", "see keys", "see <Keys> here", true, 9},
                      MarksCase{"OutOfAProgramLink", "run now", "run| now", true, 8},
                      MarksCase{"AccentsInALink", "caf\u00c9 ok", "Caf\u00e9> ok", true, 9},
                      MarksCase{"NoMarkBeforeTheText", "keys", "<keys", false, 0},
                      MarksCase{"AnotherCharacter", "see keys", "see [keys]", false, 4},
                      // The line ends inside the text, as a cut link text ends.
                      MarksCase{"TheLineEndsFirst", "see keys", "see <ke", false, 7}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tessary::viewer
