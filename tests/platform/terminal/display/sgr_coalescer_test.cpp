#include "platform/terminal/display/sgr_coalescer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tessary::platform {
namespace {

struct FilterCase {
  std::string_view name;
  // Pieces filtered one after another, as updates are; what each sends.
  std::vector<std::string_view> in;
  std::vector<std::string_view> out;
  bool forgetFirst = false;  // the terminal's state is unknown at the start
};

class SgrCoalescerTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SgrCoalescerTest, SendsTheShortestChangesAtThePlacesThatDraw) {
  const FilterCase& c = GetParam();
  SgrCoalescer coalescer;
  if (c.forgetFirst) coalescer.Forget();
  ASSERT_EQ(c.in.size(), c.out.size());
  for (std::size_t i = 0; i < c.in.size(); ++i) {
    std::string out;
    coalescer.Filter(c.in[i], out);
    EXPECT_EQ(out, c.out[i]) << "piece " << i;
  }
}

const FilterCase kFilterCases[] = {
    {"CursesHighlightMove",
     // What curses writes for a highlight move in 256 colours, twice: its reset
     // at the end of an update ("ESC [39;49m ESC ( B ESC [m") comes down to ESC [m,
     // once the first character set is known.
     {"\x1b[5;5H\x1b[38;5;227m\x1b[48;5;19mGetting started   \x1b[38;5;227m\x1b[48;5;130mKeys"
      "\x1b[39;49m\x1b(B\x1b[m",
      "\x1b[5;5H\x1b[38;5;227m\x1b[48;5;19mGetting started   \x1b[38;5;227m\x1b[48;5;130mKeys"
      "\x1b[39;49m\x1b(B\x1b[m"},
     {"\x1b[5;5H\x1b[38;5;227;48;5;19mGetting started   \x1b[48;5;130mKeys\x1b(B\x1b[m",
      "\x1b[5;5H\x1b[38;5;227;48;5;19mGetting started   \x1b[48;5;130mKeys\x1b[m"}},
    {"TheLinuxConsolesHighlightMove",
     // Its attributes name the primary font, and its shift back to the first set
     // draws nothing.
     {"\x1b[5;5H\x1b[0;10;1m\x0f\x1b[33m\x1b[44mGetting started   "
      "\x1b[0;10;1m\x0f\x1b[33m\x1b[43mKeys"
      "\x1b[0;10m\x0f\x1b[39;49m\x1b[37m\x1b[40m"},
     {"\x1b[5;5H\x0f\x1b[1;33;44mGetting started   \x0f\x1b[43mKeys\x0f\x1b[0;37;40m"}},
    {"ARepeatedColourIsDropped", {"\x1b[31m\x1b[44mA\x1b[31m\x1b[42mB"}, {"\x1b[31;44mA\x1b[42mB"}},
    {"AChangeUndoneBeforeAnythingIsDrawnSendsNothing",
     {"\x1b[31mA\x1b[32m\x1b[31mB"},
     {"\x1b[31mAB"}},
    {"ChangesAreGatheredAcrossCursorMoves",
     {"\x1b[31m\x1b[2;3H\x1b[44m\r\bA"},
     {"\x1b[2;3H\r\b\x1b[31;44mA"}},
    {"AnEraseFindsTheStateAskedFor", {"\x1b[44m\x1b[K\x1b[44m\x1b[3X"}, {"\x1b[44m\x1b[K\x1b[3X"}},
    {"AnAttributeTurnedOffGoesByAFullReset",
     {"\x1b[1m\x1b[31mA\x1b[0m\x1b[31mB"},
     {"\x1b[1;31mA\x1b[0;31mB"}},
    {"NormalIntensityEndsFaintToo", {"\x1b[2mA\x1b[22mB\x1b[2mC"}, {"\x1b[2mA\x1b[mB\x1b[2mC"}},
    {"TheSequencesAsWrittenWhenTheyAreShorter",
     {"\x1b[1;4;7;38;5;100;48;5;200mA\x1b[24mB"},
     {"\x1b[1;4;7;38;5;100;48;5;200mA\x1b[24mB"}},
    {"TheColourFormsAreKeptAsWritten",
     {"\x1b[38:2::1:2:3mA\x1b[38:2::1:2:3m\x1b[38;5;9mB\x1b[91mC"},
     {"\x1b[38:2::1:2:3mA\x1b[38;5;9mB\x1b[91mC"}},
    {"ASequenceNotKnownPassesAndLeavesTheStateUnknown",
     // Restoring the cursor restores its attributes too.
     {"\x1b[31mA\x1b"
      "8\x1b[31mB\x1b[mC\x1b[mD"},
     {"\x1b[31mA\x1b"
      "8\x1b[31mB\x1b[mCD"}},
    {"ASequenceWithAnIntermediateIsNoAttributeChange",
     // Terminals ignore it; it must not be read as a reset.
     {"\x1b[31mA\x1b[-0mB\x1b[31mC"},
     {"\x1b[31mA\x1b[-0mB\x1b[31mC"}},
    {"BoldAndFaintTogetherPassAsWritten",
     // One intensity on the Linux console, where the later of the two wins.
     {"\x1b[1mA\x1b[2mB\x1b[1mC"},
     {"\x1b[1mA\x1b[2mB\x1b[1mC"}},
    {"AnotherFontIsEndedAsWritten",
     // On the Linux console a reset alone keeps the font that 11 chose.
     {"\x1b[11mA\x1b[0;10mB\x1b[0;10mC"},
     {"\x1b[11mA\x1b[0;10mBC"}},
    {"AParameterNotFollowedPassesInItsPlace",
     {"\x1b[31m\x1b[58;5;3mA\x1b[31mB"},
     {"\x1b[31m\x1b[58;5;3mA\x1b[31mB"}},
    {"AnIncompleteColourIsNotFollowed", {"\x1b[38;5mA\x1b[38;5mB"}, {"\x1b[38;5mA\x1b[38;5mB"}},
    {"AnUnknownStartIsTakenUpByTheFirstReset",
     {"\x1b[31mA\x1b[31mB\x1b[m\x1b[31mC\x1b[31mD"},
     {"\x1b[31mA\x1b[31mB\x1b[0;31mCD"},
     true},
    {"CursorVisibilityPassesAtOnce",
     {"\x1b[31m\x1b[?25lA\x1b[?12l\x1b[?25h\x1b[31mB"},
     {"\x1b[?25l\x1b[31mA\x1b[?12l\x1b[?25hB"}},
    {"TheAlternateScreenEndsWhatIsKnown",
     {"\x1b[31mA\x1b[?1049h\x1b[31mB"},
     {"\x1b[31mA\x1b[?1049h\x1b[31mB"}},
    {"AnotherCharacterSetIsSelectedAgain",
     {"\x1b(BA\x1b(0q\x1b(Bq\x1b(B"},
     {"\x1b(BA\x1b(0q\x1b(Bq"}},
    {"AnUnfinishedSequencePassesAndLeavesTheStateUnknown",
     {"\x1b[31mA\x1b[3", "\x1b[31mB"},
     {"\x1b[31mA\x1b[3", "\x1b[31mB"}},
    {"ASequenceBrokenOffByAnEscapeLeavesTheNextToBeRead",
     {"\x1b[31mA\x1b[3\x1b[m\x1b[31mB\x1b[31mC"},
     {"\x1b[31mA\x1b[3\x1b[0;31mBC"}},
    {"EachPieceEndsInTheStateAskedFor", {"\x1b[31mA\x1b[32m", "B"}, {"\x1b[31mA\x1b[32m", "B"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SgrCoalescerTest, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& param) {
                           return std::string(param.param.name);
                         });

// Something else wrote to the terminal (a program run meanwhile, curses by itself)
// and may have left it in another character set, the line-drawing one: the first
// set named after that must be sent, even the one named last before.
TEST(SgrCoalescerForget, TheFirstCharacterSetIsNamedAgainAfterTheStateIsForgotten) {
  SgrCoalescer coalescer;
  std::string out;
  coalescer.Filter("\x1b(Bq\x1b(B", out);
  EXPECT_EQ(out, "\x1b(Bq");
  coalescer.Forget();  // meanwhile: ESC ( 0 from outside
  out.clear();
  coalescer.Filter("\x1b(Bq\x1b(Bq", out);
  EXPECT_EQ(out, "\x1b(Bqq");
}

}  // namespace
}  // namespace tessary::platform
