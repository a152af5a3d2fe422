/*
 * Feeds scripted terminal bytes to InputDecoder and compares the events it makes with expected
 * lists. BurstSource plays the terminal: it hands out bytes burst by burst and answers once with
 * no byte at the end of a burst, which the decoder takes for a pause. Decode runs one decoder over
 * such a source until it is used up, and the tables of Case values go through it, one table for
 * each family of input. Other tests watch the source itself: how long it was asked to wait, how
 * many bytes were taken, and where decoding stops when a single key is wanted.
 */
#include "platform/terminal/input/input_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tessary::platform {

// Readable failures for the event tables.
void PrintTo(const Keystroke& key, std::ostream* out) {
  // The longest text for byte values, "Keystroke{FF, FF, enhanced}", has 27 characters and the
  // terminating null, so 40 leaves room. A longer format needs a larger buffer, or snprintf cuts
  // the text.
  char text[40];
  // The character typed beyond ASCII is not printed: two keystrokes that differ in nothing else
  // look the same in a failure message.
  std::snprintf(text, sizeof text, "Keystroke{%02X, %02X%s}", key.character, key.scan,
                key.enhancedOnly ? ", enhanced" : "");
  *out << text;
}
// These overloads stand in the namespace of the event types, outside the unnamed one, because
// googletest finds PrintTo through the namespace of its argument.
void PrintTo(const BreakRequest&, std::ostream* out) {
  *out << "Break";
}
void PrintTo(const RedrawRequest&, std::ostream* out) {
  *out << "Redraw";
}
void PrintTo(const SuspendRequest&, std::ostream* out) {
  *out << "Suspend";
}
void PrintTo(const MouseReport& report, std::ostream* out) {
  // Indexed by the numeric value of the action, so the names must follow the order in which the
  // enum declares them, and an action added there needs a name here.
  static const char* const kActions[] = {"Move", "Press", "Release", "WheelUp", "WheelDown"};
  *out << "Mouse{" << kActions[static_cast<int>(report.action)] << ", button " << report.button
       << ", " << report.column << ", " << report.row << "}";
}

namespace {

// Bytes arriving in bursts: within a burst each byte is there at once; between two
// bursts nothing arrives for longer than any timeout the decoder waits.
class BurstSource : public ByteSource {
 public:
  explicit BurstSource(std::vector<std::string> bursts) : bursts_(std::move(bursts)) {}

  // Each burst ends with exactly one empty answer, and that same call moves on to the next burst.
  // For the bursts "\x1b" and "a" the answers are 0x1B, nothing, 'a', nothing, and from then on
  // nothing.
  std::optional<std::uint8_t> Next(int timeoutMs) override {
    // Recorded before anything is looked up, so a wait asked for while a byte was ready counts as
    // well.
    longestWait_ = std::max(longestWait_, timeoutMs);
    if (burst_ >= bursts_.size()) return std::nullopt;
    if (at_ < bursts_[burst_].size()) {
      // Counts real bytes alone; the empty answers do not add to it, so the count can be compared
      // with the length of the input.
      ++delivered_;
      return static_cast<std::uint8_t>(bursts_[burst_][at_++]);
    }
    // An empty burst comes straight here on its first call, and so acts as one more pause.
    ++burst_;
    at_ = 0;
    return std::nullopt;
  }

  // Becomes true when the pause after the last burst has been taken, not when the last byte has. A
  // loop on it therefore lets the decoder see that final silence, which is what settles a lone
  // Esc. A source without bursts is done from the start.
  bool Done() const { return burst_ >= bursts_.size(); }
  int LongestWait() const { return longestWait_; }
  std::size_t Delivered() const { return delivered_; }

 private:
  std::vector<std::string> bursts_;
  std::size_t burst_ = 0;
  std::size_t at_ = 0;
  int longestWait_ = 0;
  std::size_t delivered_ = 0;
};

// Collects every event of the input. A caller that wants to question the source afterwards passes
// its own as `used`, and `bursts` is then not decoded; such callers pass {}.
std::vector<InputEvent> Decode(const std::vector<std::string>& bursts,
                               BurstSource* used = nullptr) {
  BurstSource own(bursts);
  BurstSource& source = used != nullptr ? *used : own;
  // One decoder serves all the bursts, so what it remembers from one call to the next carries over
  // a pause, while separate calls of Decode, and so separate table cases, cannot affect each
  // other.
  InputDecoder decoder;
  // DecodePending appends to this list. The loop ends only because each call goes on asking the
  // source: a decoder that returned without asking would hang the test here.
  std::vector<InputEvent> events;
  while (!source.Done()) decoder.DecodePending(source, events);
  return events;
}

// A key with both a character and a scan code, such as 'a' with 0x1E. The members left out keep
// their defaults.
InputEvent Key(std::uint8_t character, std::uint8_t scan) {
  return Keystroke{character, scan};
}
// A character typed beyond ASCII: its code page byte (0 where it has none) and
// the character itself.
InputEvent Typed(std::uint8_t character, char32_t typed) {
  // The scan code is 0: these characters are expected without a key position.
  return Keystroke{character, 0, false, typed};
}
// A key without a character: the 0 in its place tells the reader to look at the scan code, as with
// Up, 0x48.
InputEvent Extended(std::uint8_t scan) {
  return Keystroke{0, scan};
}
// Like Extended, with the enhancedOnly flag set. Modifiers can move a key from one kind to the
// other: Up is Extended(0x48), while Ctrl-Up is Enhanced(0x8D).
InputEvent Enhanced(std::uint8_t scan) {
  return Keystroke{0, scan, true};
}
// The button is the driver's number, 0 left, 1 right, 2 middle, not the terminal's; column and row
// count from 1.
InputEvent Press(int button, int column, int row) {
  return MouseReport{MouseReport::Action::Press, button, column, row};
}
InputEvent Release(int button, int column, int row) {
  return MouseReport{MouseReport::Action::Release, button, column, row};
}
// Motion is expected with button 0 even during a drag, so a Move does not tell which button is
// held.
InputEvent Move(int column, int row) {
  return MouseReport{MouseReport::Action::Move, 0, column, row};
}
InputEvent WheelUp(int column, int row) {
  return MouseReport{MouseReport::Action::WheelUp, 0, column, row};
}
InputEvent WheelDown(int column, int row) {
  return MouseReport{MouseReport::Action::WheelDown, 0, column, row};
}

// One row of a table. The name becomes part of the test's name, so it must be made of letters and
// digits and be unique within its table.
struct Case {
  const char* name;
  // Where the input is split matters: "\x1b", "a" in two bursts is Esc and then a letter, while
  // both bytes in one burst are Alt with that letter.
  std::vector<std::string> bursts;
  // The complete result in order. An empty list means that the input must vanish without an event.
  std::vector<InputEvent> expected;
};

// PrintToStringParamName builds the test names from this text. Without this overload googletest
// would print the raw bytes of the struct, which cannot serve as a name.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// Shared by all the tables below. The prefix given to each table keeps equal row names apart, so
// "F1" or "Home" may occur in several of them.
class DecoderTable : public testing::TestWithParam<Case> {};

TEST_P(DecoderTable, GivesTheKeystrokesAndMouseReports) {
  EXPECT_EQ(Decode(GetParam().bursts), GetParam().expected);
}

// The keys the viewer's loops test, in the forms terminals send them.
INSTANTIATE_TEST_SUITE_P(
    Xterm, DecoderTable,
    testing::Values(
        Case{"Enter", {"\r"}, {Key(0x0D, 0x1C)}}, Case{"Esc", {"\x1b"}, {Key(0x1B, 0x01)}},
        Case{"F1", {"\x1bOP"}, {Extended(0x3B)}}, Case{"F2", {"\x1bOQ"}, {Extended(0x3C)}},
        Case{"F3", {"\x1bOR"}, {Extended(0x3D)}}, Case{"F4", {"\x1bOS"}, {Extended(0x3E)}},
        Case{"F5", {"\x1b[15~"}, {Extended(0x3F)}}, Case{"F6", {"\x1b[17~"}, {Extended(0x40)}},
        Case{"F7", {"\x1b[18~"}, {Extended(0x41)}}, Case{"F8", {"\x1b[19~"}, {Extended(0x42)}},
        Case{"F9", {"\x1b[20~"}, {Extended(0x43)}}, Case{"F10", {"\x1b[21~"}, {Extended(0x44)}},
        Case{"F11", {"\x1b[23~"}, {Enhanced(0x85)}}, Case{"F12", {"\x1b[24~"}, {Enhanced(0x86)}},
        Case{"Up", {"\x1b[A"}, {Extended(0x48)}}, Case{"Down", {"\x1b[B"}, {Extended(0x50)}},
        Case{"Right", {"\x1b[C"}, {Extended(0x4D)}}, Case{"Left", {"\x1b[D"}, {Extended(0x4B)}},
        Case{"Home", {"\x1b[H"}, {Extended(0x47)}}, Case{"End", {"\x1b[F"}, {Extended(0x4F)}},
        Case{"PgUp", {"\x1b[5~"}, {Extended(0x49)}}, Case{"PgDn", {"\x1b[6~"}, {Extended(0x51)}},
        Case{"Ins", {"\x1b[2~"}, {Extended(0x52)}}, Case{"Del", {"\x1b[3~"}, {Extended(0x53)}},
        Case{"ApplicationUp", {"\x1bOA"}, {Extended(0x48)}},
        Case{"ApplicationDown", {"\x1bOB"}, {Extended(0x50)}},
        Case{"ApplicationRight", {"\x1bOC"}, {Extended(0x4D)}},
        Case{"ApplicationLeft", {"\x1bOD"}, {Extended(0x4B)}},
        Case{"ApplicationHome", {"\x1bOH"}, {Extended(0x47)}},
        Case{"ApplicationEnd", {"\x1bOF"}, {Extended(0x4F)}},
        Case{"KeypadEnter", {"\x1bOM"}, {Key(0x0D, 0x1C)}},
        Case{"KeypadDigit", {"\x1bOq"}, {Key('1', 0x4F)}}),
    testing::PrintToStringParamName());

// Home and End arrive as numbers here, 1 and 4 before a tilde, where the table above has the
// letters H and F. Both forms must give the same scan codes, 0x47 and 0x4F.
INSTANTIATE_TEST_SUITE_P(TmuxAndScreen, DecoderTable,
                         testing::Values(Case{"Home", {"\x1b[1~"}, {Extended(0x47)}},
                                         Case{"End", {"\x1b[4~"}, {Extended(0x4F)}},
                                         Case{"F1", {"\x1bOP"}, {Extended(0x3B)}},
                                         Case{"F10", {"\x1b[21~"}, {Extended(0x44)}},
                                         Case{"Up", {"\x1bOA"}, {Extended(0x48)}},
                                         Case{"PgDn", {"\x1b[6~"}, {Extended(0x51)}},
                                         Case{"Enter", {"\r"}, {Key(0x0D, 0x1C)}},
                                         Case{"Esc", {"\x1b"}, {Key(0x1B, 0x01)}}),
                         testing::PrintToStringParamName());

// F1 to F5 are sent with a second bracket and a letter from A to E. That bracket must not be taken
// for the end of the sequence: "\x1b[[A" is F1, but "\x1b[A" is Up, and a decoder that stopped at
// the bracket would leave a stray 'A' as a typed letter.
INSTANTIATE_TEST_SUITE_P(
    LinuxConsole, DecoderTable,
    testing::Values(
        Case{"F1", {"\x1b[[A"}, {Extended(0x3B)}}, Case{"F2", {"\x1b[[B"}, {Extended(0x3C)}},
        Case{"F3", {"\x1b[[C"}, {Extended(0x3D)}}, Case{"F4", {"\x1b[[D"}, {Extended(0x3E)}},
        Case{"F5", {"\x1b[[E"}, {Extended(0x3F)}}, Case{"F6", {"\x1b[17~"}, {Extended(0x40)}},
        Case{"F10", {"\x1b[21~"}, {Extended(0x44)}}, Case{"Home", {"\x1b[1~"}, {Extended(0x47)}},
        Case{"End", {"\x1b[4~"}, {Extended(0x4F)}}, Case{"Up", {"\x1b[A"}, {Extended(0x48)}},
        Case{"PgUp", {"\x1b[5~"}, {Extended(0x49)}}, Case{"Left", {"\x1b[D"}, {Extended(0x4B)}},
        Case{"Right", {"\x1b[C"}, {Extended(0x4D)}}, Case{"Down", {"\x1b[B"}, {Extended(0x50)}},
        Case{"PgDn", {"\x1b[6~"}, {Extended(0x51)}}, Case{"Ins", {"\x1b[2~"}, {Extended(0x52)}},
        Case{"Del", {"\x1b[3~"}, {Extended(0x53)}}),
    testing::PrintToStringParamName());

// Here the last byte carries the modifier: '^' is Ctrl and '$' is Shift, so number 11, F1, becomes
// Shift-F1 (0x54) with '$'. Arrows use lower-case letters instead, after '[' for Shift and after
// 'O' for Ctrl. Alt is an extra Esc before the whole sequence, which must then not come out as an
// Esc key.
INSTANTIATE_TEST_SUITE_P(
    Rxvt, DecoderTable,
    testing::Values(Case{"F1", {"\x1b[11~"}, {Extended(0x3B)}},
                    Case{"F4", {"\x1b[14~"}, {Extended(0x3E)}},
                    Case{"Home", {"\x1b[7~"}, {Extended(0x47)}},
                    Case{"End", {"\x1b[8~"}, {Extended(0x4F)}},
                    Case{"CtrlPgUp", {"\x1b[5^"}, {Extended(0x84)}},
                    Case{"ShiftF1", {"\x1b[11$"}, {Extended(0x54)}},
                    Case{"ShiftUp", {"\x1b[a"}, {Extended(0x48)}},
                    Case{"CtrlLeft", {"\x1bOd"}, {Extended(0x73)}},
                    Case{"AltUpThroughEscPrefix", {"\x1b\x1b[A"}, {Enhanced(0x98)}}),
    testing::PrintToStringParamName());

// Modifiers as xterm reports them, mapped to what the PC gives (Alt before Ctrl
// before Shift; the grey keys ignore Shift).
INSTANTIATE_TEST_SUITE_P(Modifiers, DecoderTable,
                         testing::Values(Case{"ShiftUp", {"\x1b[1;2A"}, {Extended(0x48)}},
                                         Case{"AltUp", {"\x1b[1;3A"}, {Enhanced(0x98)}},
                                         Case{"CtrlUp", {"\x1b[1;5A"}, {Enhanced(0x8D)}},
                                         Case{"CtrlLeft", {"\x1b[1;5D"}, {Extended(0x73)}},
                                         Case{"CtrlRight", {"\x1b[1;5C"}, {Extended(0x74)}},
                                         Case{"CtrlHome", {"\x1b[1;5H"}, {Extended(0x77)}},
                                         Case{"CtrlEnd", {"\x1b[1;5F"}, {Extended(0x75)}},
                                         Case{"CtrlPgUp", {"\x1b[5;5~"}, {Extended(0x84)}},
                                         Case{"CtrlPgDn", {"\x1b[6;5~"}, {Extended(0x76)}},
                                         Case{"ShiftF1", {"\x1b[1;2P"}, {Extended(0x54)}},
                                         Case{"CtrlF1", {"\x1b[1;5P"}, {Extended(0x5E)}},
                                         Case{"AltF1", {"\x1b[1;3P"}, {Extended(0x68)}},
                                         Case{"CtrlF1OldForm", {"\x1bO5P"}, {Extended(0x5E)}},
                                         Case{"AltF5", {"\x1b[15;3~"}, {Extended(0x6C)}},
                                         Case{"ShiftF10", {"\x1b[21;2~"}, {Extended(0x5D)}},
                                         Case{"CtrlAltTakesAlt", {"\x1b[21;7~"}, {Extended(0x71)}},
                                         Case{"MetaCountsAsAlt", {"\x1b[1;9A"}, {Enhanced(0x98)}},
                                         Case{"ShiftF12", {"\x1b[24;2~"}, {Enhanced(0x88)}},
                                         Case{"ShiftTab", {"\x1b[Z"}, {Extended(0x0F)}}),
                         testing::PrintToStringParamName());

// A scan code names the key, not the character: '1' and '!' share 0x02, and Ctrl-A has the 0x1E of
// 'a'. Bytes 0x08 and 0x7F both become Backspace, so Ctrl-H cannot be told from it. Ill-formed
// UTF-8 vanishes without taking a following ASCII byte along; after a pause the late 0xA9 is a
// stray byte and is dropped too. Some literals are split because a hex escape swallows all the hex
// digits that follow: "\x1ab" would be one escape, not 0x1A and 'b'.
INSTANTIATE_TEST_SUITE_P(
    Characters, DecoderTable,
    testing::Values(
        Case{"LowerLetter", {"a"}, {Key('a', 0x1E)}}, Case{"UpperLetter", {"Q"}, {Key('Q', 0x10)}},
        Case{"Digit", {"1"}, {Key('1', 0x02)}}, Case{"ShiftedDigit", {"!"}, {Key('!', 0x02)}},
        Case{"Space", {" "}, {Key(' ', 0x39)}}, Case{"Tilde", {"~"}, {Key('~', 0x29)}},
        Case{"Slash", {"/"}, {Key('/', 0x35)}}, Case{"Backspace7F", {"\x7f"}, {Key(0x08, 0x0E)}},
        Case{"Backspace08", {"\x08"}, {Key(0x08, 0x0E)}}, Case{"Tab", {"\t"}, {Key(0x09, 0x0F)}},
        Case{"CtrlA", {"\x01"}, {Key(0x01, 0x1E)}}, Case{"CtrlY", {"\x19"}, {Key(0x19, 0x15)}},
        Case{"CtrlJ", {"\n"}, {Key(0x0A, 0x24)}},
        Case{"CtrlBackslash", {"\x1c"}, {Key(0x1C, 0x2B)}},
        Case{"CtrlCIsBreak", {"\x03"}, {BreakRequest{}}},
        // The terminal's own keys, which no screen of the viewer reads.
        Case{"CtrlLIsRedraw", {"\x0c"}, {RedrawRequest{}}},
        Case{"CtrlZIsSuspend", {"\x1a"}, {SuspendRequest{}}},
        Case{"ControlsBetweenKeys",
             {"a\x0c\x1a"
              "b"},
             {Key('a', 0x1E), RedrawRequest{}, SuspendRequest{}, Key('b', 0x30)}},
        Case{"Text", {"ok"}, {Key('o', 0x18), Key('k', 0x25)}},
        Case{"Utf8TwoBytes", {"\xc3\xa9"}, {Typed(0x82, U'\u00e9')}},
        Case{"Utf8BoxDrawing", {"\xe2\x95\x94"}, {Typed(0xC9, U'\u2554')}},
        Case{"Utf8SmileyIsByte01", {"\xe2\x98\xba"}, {Typed(0x01, U'\u263a')}},
        Case{"Utf8WithoutGlyphHasNoByte",
             {"\xe2\x82\xac"
              "a"},
             {Typed(0, U'\u20ac'), Key('a', 0x1E)}},
        Case{"Utf8FourBytes",
             {"\xf0\x9f\x98\x80"
              "a"},
             {Typed(0, U'\U0001f600'), Key('a', 0x1E)}},
        Case{"Utf8OverlongDropped",
             {"\xc0\xaf\xe0\x80\xaf"
              "a"},
             {Key('a', 0x1E)}},
        Case{"Utf8SurrogateDropped",
             {"\xed\xa0\x80"
              "a"},
             {Key('a', 0x1E)}},
        Case{"Utf8CutByAsciiKeepsTheAscii",
             {"\xc3"
              "a"},
             {Key('a', 0x1E)}},
        Case{"Utf8CutByPause",
             {"\xc3",
              "\xa9"
              "a"},
             {Key('a', 0x1E)}},
        Case{"StrayBytesDropped", {"\x80\xbf\xff\xfe"}, {}}),
    testing::PrintToStringParamName());

// The byte 0x1B may be the Esc key, the mark of Alt or the start of a sequence, and what follows
// in the same burst decides. Alone it is Esc; before an ASCII key it is Alt with that key; before
// Ctrl-C or a UTF-8 character, Esc comes out first and the rest on its own. '[' and 'O' normally
// begin a sequence, and become Alt-[ and Alt-O when a pause follows at once. A pause after Esc
// also separates it from a sequence, so Esc and then Up does not turn into Alt-Up.
INSTANTIATE_TEST_SUITE_P(
    EscAndAlt, DecoderTable,
    testing::Values(
        Case{"EscThenPauseThenLetter", {"\x1b", "a"}, {Key(0x1B, 0x01), Key('a', 0x1E)}},
        Case{"TwoEscs", {"\x1b\x1b"}, {Key(0x1B, 0x01), Key(0x1B, 0x01)}},
        Case{"EscThenCtrlC", {"\x1b\x03"}, {Key(0x1B, 0x01), BreakRequest{}}},
        Case{"EscThenEnter", {"\x1b\r"}, {Enhanced(0x1C)}},
        Case{"EscThenUtf8", {"\x1b\xc3\xa9"}, {Key(0x1B, 0x01), Typed(0x82, U'\u00e9')}},
        Case{"AltLetter", {"\x1bx"}, {Extended(0x2D)}},
        Case{"AltShiftLetter", {"\x1bX"}, {Extended(0x2D)}},
        Case{"AltDigitOne",
             {"\x1b"
              "1"},
             {Extended(0x78)}},
        Case{"AltDigitZero",
             {"\x1b"
              "0"},
             {Extended(0x81)}},
        Case{"AltMinus", {"\x1b-"}, {Extended(0x82)}},
        Case{"AltEquals", {"\x1b="}, {Extended(0x83)}},
        Case{"AltSemicolon", {"\x1b;"}, {Enhanced(0x27)}},
        Case{"AltBackspace", {"\x1b\x7f"}, {Enhanced(0x0E)}},
        Case{"AltBracketAlone", {"\x1b["}, {Enhanced(0x1A)}},
        Case{"AltOAlone", {"\x1bO"}, {Extended(0x18)}},
        Case{"EscBeforeSequenceAfterPause", {"\x1b", "\x1b[A"}, {Key(0x1B, 0x01), Extended(0x48)}}),
    testing::PrintToStringParamName());

// Terminal buttons 0 left, 1 middle, 2 right become driver buttons 0, 2, 1.
INSTANTIATE_TEST_SUITE_P(
    SgrMouse, DecoderTable,
    testing::Values(Case{"LeftPress", {"\x1b[<0;10;5M"}, {Press(0, 10, 5)}},
                    Case{"LeftRelease", {"\x1b[<0;10;5m"}, {Release(0, 10, 5)}},
                    Case{"MiddlePress", {"\x1b[<1;3;4M"}, {Press(2, 3, 4)}},
                    Case{"RightPress", {"\x1b[<2;3;4M"}, {Press(1, 3, 4)}},
                    Case{"RightRelease", {"\x1b[<2;3;4m"}, {Release(1, 3, 4)}},
                    Case{"Motion", {"\x1b[<35;20;7M"}, {Move(20, 7)}},
                    Case{"DragMoves", {"\x1b[<32;21;7M"}, {Move(21, 7)}},
                    Case{"WithModifiers", {"\x1b[<16;2;2M"}, {Press(0, 2, 2)}},
                    Case{"Wheel", {"\x1b[<64;7;3M\x1b[<65;8;4M"}, {WheelUp(7, 3), WheelDown(8, 4)}},
                    Case{"WheelWithModifiers",
                         {"\x1b[<84;1;1M\x1b[<77;2;2M"},
                         {WheelUp(1, 1), WheelDown(2, 2)}},
                    Case{"SidewaysWheelAndWheelReleaseIgnored",
                         {"\x1b[<66;1;1M\x1b[<67;1;1M\x1b[<64;1;1m"},
                         {}},
                    Case{"ExtraButtonsIgnored", {"\x1b[<128;1;1M\x1b[<129;1;1M"}, {}},
                    Case{"WheelBetweenKeys",
                         {"a\x1b[<65;5;5Mb"},
                         {Key('a', 0x1E), WheelDown(5, 5), Key('b', 0x30)}},
                    Case{"WideTerminal", {"\x1b[<0;300;100M"}, {Press(0, 300, 100)}},
                    Case{"ColumnZeroDropped", {"\x1b[<0;0;5M"}, {}},
                    Case{"TwoParametersDropped", {"\x1b[<0;5M"}, {}},
                    Case{"ClickThenKey",
                         {"\x1b[<0;1;1M\x1b[<0;1;1mq"},
                         {Press(0, 1, 1), Release(0, 1, 1), Key('q', 0x10)}}),
    testing::PrintToStringParamName());

// Three bytes follow "\x1b[M", each holding its value plus 32: ' ' is button 0, '*' (42) is column
// 10 and '%' (37) is row 5. A column therefore ends at 255 - 32 = 223. Code 3, '#', says that a
// button went up but not which, so the decoder must remember the one pressed; with none held the
// report is a mere Move. 'C' is 67 - 32 = 35, motion without a button. The Urxvt form writes
// decimal numbers and adds 32 to the button alone.
INSTANTIATE_TEST_SUITE_P(
    X10Mouse, DecoderTable,
    testing::Values(
        Case{"LeftPressAndRelease", {"\x1b[M *%\x1b[M#*%"}, {Press(0, 10, 5), Release(0, 10, 5)}},
        Case{"RightPress", {"\x1b[M\"!!"}, {Press(1, 1, 1)}},
        Case{"MiddlePress", {"\x1b[M!!!"}, {Press(2, 1, 1)}},
        Case{"ReleaseWithNothingHeldMoves", {"\x1b[M#!!"}, {Move(1, 1)}},
        Case{"Motion", {"\x1b[MC2\""}, {Move(18, 2)}},
        Case{"FarColumn", {"\x1b[M \xff!"}, {Press(0, 223, 1)}},
        Case{"Wheel", {"\x1b[M`!!\x1b[Ma\"#"}, {WheelUp(1, 1), WheelDown(2, 3)}},
        Case{"CutShort", {"\x1b[M ", "a"}, {Key('a', 0x1E)}},
        Case{"Urxvt", {"\x1b[32;10;5M"}, {Press(0, 10, 5)}}),
    testing::PrintToStringParamName());

// The 'a' after most of these shows that the decoder swallows exactly the bad sequence and is
// ready for the next key. A sequence cut by a pause is dropped once it has a parameter or a second
// bracket, unlike a bare "\x1b[", which is Alt-[. An Esc inside starts a new sequence, and a
// control such as Enter still comes through. Of sub-parameters the first number counts: "1:2;5:1A"
// reads as "1;5A", which is Ctrl-Up.
INSTANTIATE_TEST_SUITE_P(
    Malformed, DecoderTable,
    testing::Values(Case{"UnknownFinal",
                         {"\x1b[1;2X"
                          "a"},
                         {Key('a', 0x1E)}},
                    Case{"UnknownNumber",
                         {"\x1b[99~"
                          "a"},
                         {Key('a', 0x1E)}},
                    Case{"DeviceReply",
                         {"\x1b[?1;2c"
                          "a"},
                         {Key('a', 0x1E)}},
                    Case{"Intermediate",
                         {"\x1b[1 q"
                          "a"},
                         {Key('a', 0x1E)}},
                    Case{"CutByPause", {"\x1b[12", "a"}, {Key('a', 0x1E)}},
                    Case{"EscInsideStartsAgain", {"\x1b[1\x1b[A"}, {Extended(0x48)}},
                    Case{"ControlInsideIsKept", {"\x1b[1\r"}, {Key(0x0D, 0x1C)}},
                    Case{"Overlong",
                         {"\x1b[" + std::string(200, '1') +
                          "A"
                          "a"},
                         {Key('a', 0x1E)}},
                    Case{"HugeNumber",
                         {"\x1b[99999999999999999999~"
                          "a"},
                         {Key('a', 0x1E)}},
                    Case{"LinuxKeyBadLetter",
                         {"\x1b[[Z"
                          "a"},
                         {Key('a', 0x1E)}},
                    Case{"LinuxKeyCut", {"\x1b[[", "a"}, {Key('a', 0x1E)}},
                    Case{"Ss3Unknown",
                         {"\x1bOz"
                          "a"},
                         {Key('a', 0x1E)}},
                    Case{"SubParameters", {"\x1b[1:2;5:1A"}, {Enhanced(0x8D)}}),
    testing::PrintToStringParamName());

TEST(InputDecoderTest, WaitsOnlyToFinishASequenceBegun) {
  BurstSource plain({"abc\r"});
  // Nothing here begins a sequence, so every request, including the one that finds the burst used
  // up, must be made with a timeout of 0. Any wait would hold up the caller although the keys are
  // complete.
  Decode({}, &plain);
  EXPECT_EQ(plain.LongestWait(), 0);

  BurstSource esc({"\x1b"});
  // The single byte is known to be the Esc key only after the full timeout has passed without
  // another one.
  EXPECT_EQ(Decode({}, &esc), std::vector<InputEvent>{Key(0x1B, 0x01)});
  EXPECT_EQ(esc.LongestWait(), InputDecoder::kSequenceTimeoutMs);
  // The range is a compromise: with a shorter wait a sequence that arrives slowly falls apart into
  // Esc and letters, with a longer one the Esc key itself feels late.
  EXPECT_GE(InputDecoder::kSequenceTimeoutMs, 25);
  EXPECT_LE(InputDecoder::kSequenceTimeoutMs, 50);
}

TEST(InputDecoderTest, ReportsWhetherItConsumedAnything) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  BurstSource empty({});
  // No byte taken means false, and the list stays empty, as the last check of this test relies on.
  EXPECT_FALSE(decoder.DecodePending(empty, events));
  BurstSource motion({"\x1b[<35;2;2M"});
  // Mouse motion is not a keystroke, yet it counts as something consumed.
  EXPECT_TRUE(decoder.DecodePending(motion, events));
  EXPECT_EQ(events, std::vector<InputEvent>{Move(2, 2)});
}

// Random bytes, and random mixes of sequence fragments: decoding ends, reads each
// byte once and makes only well-formed events.
TEST(InputDecoderTest, SurvivesArbitraryInput) {
  // Pieces of real sequences, since purely random bytes would seldom get past the first bytes of
  // one. "\xc3" and "\xa9" can meet to form a character or stay apart.
  const std::vector<std::string> fragments = {
      "\x1b", "[",    "O",    "<",    "M",    "m",  ";",  "1",      "2",      "~",
      "A",    "\xc3", "\xa9", "\xff", "\x03", "[[", "35", "\x1b[M", "\x1b[<", "?"};
  // The seed is fixed and the numbers are reduced with %, not with a library distribution, whose
  // results may differ between implementations. A failing round can thus be repeated anywhere.
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> bursts;
    std::size_t total = 0;
    for (int b = 0; b < 8; ++b) {
      std::string burst;
      // From 0 to 39 pieces; with 0 the burst is empty and gives the decoder nothing but a pause.
      const int pieces = static_cast<int>(random() % 40);
      for (int p = 0; p < pieces; ++p) {
        if (random() % 3 == 0) {
          burst += static_cast<char>(random() % 256);
        } else {
          burst += fragments[random() % fragments.size()];
        }
      }
      total += burst.size();
      bursts.push_back(burst);
    }
    BurstSource source(bursts);
    const std::vector<InputEvent> events = Decode({}, &source);
    // Equality shows that nothing was left in the source. That this line is reached at all shows
    // that decoding ended.
    EXPECT_EQ(source.Delivered(), total);
    // No byte may account for more than one event: two Escs give two keys, but a sequence of many
    // bytes gives at most one.
    EXPECT_LE(events.size(), total);
    for (const InputEvent& event : events) {
      if (const auto* report = std::get_if<MouseReport>(&event)) {
        // Positions count from 1, so a report with a 0 in it must be dropped, not passed on;
        // "\x1b[<0;0;5M" is such a case.
        EXPECT_GE(report->column, 1);
        EXPECT_GE(report->row, 1);
        // Wheel and motion reports carry 0 and the three buttons 0 to 2, so a code for an extra
        // button must not get through as a number of its own.
        EXPECT_GE(report->button, 0);
        EXPECT_LE(report->button, 2);
      }
    }
  }
}

// One key at a time: the decoder takes the bytes up to the end of the first
// keystroke (a sequence whole, the events before it too) and leaves the rest in the
// source, so that what was typed after a key that ends the viewer is still there.
struct OneKeyCase {
  const char* name;
  std::string burst;
  std::vector<InputEvent> expected;
  // Counts bytes, not keys: "qecho hello\r" has 12 of them, 'q' takes one and 11 stay.
  std::size_t leftUnread;
};

class DecodeOneKey : public ::testing::TestWithParam<OneKeyCase> {};

TEST_P(DecodeOneKey, StopsAfterTheFirstKeystroke) {
  const OneKeyCase& c = GetParam();
  BurstSource source({c.burst});
  InputDecoder decoder;
  std::vector<InputEvent> events;
  // Calls the decoder once and directly; Decode would go on until the source was empty and hide
  // where the first call stopped.
  EXPECT_TRUE(decoder.DecodePending(source, events, InputDecoder::Extent::OneKey));
  EXPECT_EQ(events, c.expected);
  // A decoder that read one byte ahead and kept it would pass the check of the events and fail
  // here.
  EXPECT_EQ(source.Delivered(), c.burst.size() - c.leftUnread);
}

// Events that are not keystrokes do not end the call: in "\x0c\rz" the redraw request is passed,
// Enter ends it and 'z' stays. Without any keystroke the call runs on until the source has nothing
// more.
INSTANTIATE_TEST_SUITE_P(
    InputDecoder, DecodeOneKey,
    ::testing::Values(
        OneKeyCase{"ALetterAndTypeAhead", "qecho hello\r", {Key('q', 0x10)}, 11},
        OneKeyCase{"ASequenceWhole", "\x1b[Ax", {Extended(0x48)}, 1},
        OneKeyCase{"MouseReportsBeforeTheKey",
                   "\x1b[<0;5;6M\x1b[<0;5;6mab",
                   {Press(0, 5, 6), Release(0, 5, 6), Key('a', 0x1E)},
                   1},
        OneKeyCase{"AControlRequestThenAKey", "\x0c\rz", {RedrawRequest{}, Key('\r', 0x1C)}, 1},
        OneKeyCase{"NoKeyTakesAll", "\x1b[<0;5;6M", {Press(0, 5, 6)}, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The parameterized tests above run under "InputDecoder/DecodeOneKey", so this plain test may use
// the bare name as a suite of its own.
TEST(DecodeOneKey, TheRestComesKeyByKeyAndEverythingTakesAllAtOnce) {
  BurstSource source({"abc"});
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.DecodePending(source, events, InputDecoder::Extent::OneKey);
  decoder.DecodePending(source, events, InputDecoder::Extent::OneKey);
  EXPECT_EQ(events, (std::vector<InputEvent>{Key('a', 0x1E), Key('b', 0x30)}));
  EXPECT_EQ(source.Delivered(), 2u);
  // Continues with the same decoder and list: 'c' was still in the source, and its event is added
  // behind the two already there.
  decoder.DecodePending(source, events, InputDecoder::Extent::Everything);
  EXPECT_EQ(source.Delivered(), 3u);
  EXPECT_EQ(events.back(), Key('c', 0x2E));
}

}  // namespace
}  // namespace tessary::platform
