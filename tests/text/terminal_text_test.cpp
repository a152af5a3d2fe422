#include "text/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

namespace tessary::text {
namespace {

struct EscapeCase {
  const char* name;
  std::string_view bytes;
  std::string_view shown;
};

class EscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, ShowsWhatWouldActOnTheTerminalAsEscapes) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(EscapedForTerminal(c.bytes), c.shown);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Bytes, EscapeTest,
    testing::Values(
        EscapeCase{"PlainName", "guide.tsy", "guide.tsy"}, EscapeCase{"EmptyName", "", ""},
        // A window title set through an operating system command, ended by BEL.
        EscapeCase{"TitleSequence", "e\x1b]2;X\af.tsy", "e\\x1b]2;X\\x07f.tsy"},
        EscapeCase{"CursorMove", "a\x1b[2Jb", "a\\x1b[2Jb"},
        EscapeCase{"LineEnds", "a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
        EscapeCase{"NulByte", "a\0b"sv, "a\\x00b"}, EscapeCase{"Delete", "a\x7f", "a\\x7f"},
        // The backslash itself, so that an escape in a name reads back as a name.
        EscapeCase{"Backslash", "a\\x1b", "a\\\\x1b"},
        // C1 controls: the 8-bit CSI and the string terminator, in UTF-8.
        EscapeCase{"C1Csi",
                   "a\xc2\x9b"
                   "2Jb",
                   "a\\xc2\\x9b2Jb"},
        EscapeCase{"C1Next", "\xc2\x85", "\\xc2\\x85"},
        // Characters of UTF-8 beyond ASCII are names too.
        EscapeCase{"Utf8Letters", "caf\xc3\xa9 \xe6\xbc\xa2.tsy", "caf\xc3\xa9 \xe6\xbc\xa2.tsy"},
        EscapeCase{"NoBreakSpaceAfterC1", "\xc2\xa0", "\xc2\xa0"},
        // Bytes that are no UTF-8: a lone 8-bit CSI, a code page 437 name, a cut sequence.
        EscapeCase{"Lone8BitCsi",
                   "a\x9b"
                   "2J",
                   "a\\x9b2J"},
        EscapeCase{"Cp437Name", "\x82t\xe9.tsy", "\\x82t\\xe9.tsy"},
        EscapeCase{"CutSequence", "\xe6\xbc", "\\xe6\\xbc"},
        EscapeCase{"Overlong", "\xc0\xaf", "\\xc0\\xaf"}),
    [](const testing::TestParamInfo<EscapeCase>& each) { return std::string(each.param.name); });

TEST(MessageSink, OnlyAStreamMarkedAsATerminalGetsEscapes) {
  constexpr std::string_view kName = "e\x1b]2;X\a\\f.tsy";
  std::ostringstream unmarked;
  std::ostringstream file;
  std::ostringstream terminal;
  MarkMessageSink(file, MessageSink::File);
  MarkMessageSink(terminal, MessageSink::Terminal);
  EXPECT_EQ(MessageSinkOf(unmarked), MessageSink::File);
  EXPECT_EQ(MessageSinkOf(terminal), MessageSink::Terminal);

  for (std::ostringstream* stream : {&unmarked, &file, &terminal}) {
    *stream << "tessary: cannot read ";
    WriteOutsideText(*stream, kName);
  }
  // To a pipe or a file the name goes as it is, so that tools can still read it.
  EXPECT_EQ(unmarked.str(), "tessary: cannot read " + std::string(kName));
  EXPECT_EQ(file.str(), unmarked.str());
  EXPECT_EQ(terminal.str(), "tessary: cannot read e\\x1b]2;X\\x07\\\\f.tsy");
  EXPECT_EQ(OutsideText(terminal, kName), OutsideText(MessageSink::Terminal, kName));

  // A mark can be taken back.
  MarkMessageSink(terminal, MessageSink::File);
  EXPECT_EQ(OutsideText(terminal, kName), kName);
}

}  // namespace
}  // namespace tessary::text
