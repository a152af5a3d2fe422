// What the shortened output shows, against what the output as written shows: random
// streams of attribute changes, characters, cursor moves, erasing and sequences that
// save or restore attributes, fed to two terminal emulators side by side.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "platform/terminal/display/sgr_coalescer.h"
#include "vterm_emulator.h"

namespace tessary::platform {
namespace {

constexpr int kRows = 8;
constexpr int kColumns = 20;

// Two emulators of the same size, one for each way of writing.
class Emulator : public e2e::VtermEmulator {
 public:
  Emulator() : VtermEmulator(kRows, kColumns) {}
};

// Pieces of output in the shapes curses and others write, chosen at random; few
// colours, so that the same one comes again often.
class StreamMaker {
 public:
  explicit StreamMaker(unsigned seed) : random_(seed) {}

  std::string Piece() {
    std::string piece;
    const int parts = Pick(12) + 1;
    for (int i = 0; i < parts; ++i) piece += Part();
    return piece;
  }

  // Another program's output: colours, and at times the line-drawing set left on.
  std::string OutsideWrite() { return Sgr() + (Pick(2) == 0 ? "\x1b(0" : "") + "Z"; }

 private:
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

  std::string Parameter() {
    // The colon form is xterm-direct's; 10 to 11 choose fonts, 53 overlines.
    static constexpr std::array<std::string_view, 27> kFixed{"0",
                                                             "",
                                                             "1",
                                                             "3",
                                                             "4",
                                                             "5",
                                                             "7",
                                                             "9",
                                                             "22",
                                                             "23",
                                                             "24",
                                                             "25",
                                                             "27",
                                                             "29",
                                                             "31",
                                                             "44",
                                                             "93",
                                                             "104",
                                                             "39",
                                                             "49",
                                                             "21",
                                                             "58;5;3",
                                                             "10",
                                                             "11",
                                                             "53",
                                                             "38:2::85:0:255",
                                                             "48:2::0:85:255"};
    static constexpr std::array<int, 5> kEntries{1, 9, 19, 130, 227};
    static constexpr std::array<int, 3> kChannels{0, 85, 255};
    switch (Pick(4)) {
      case 0:
        return std::string(Pick(2) == 0 ? "38;5;" : "48;5;") + std::to_string(kEntries[Pick(5)]);
      case 1: {
        std::string colour = Pick(2) == 0 ? "38;2" : "48;2";
        for (int c = 0; c < 3; ++c) colour += ";" + std::to_string(kChannels[Pick(3)]);
        return colour;
      }
      default:
        return std::string(kFixed[Pick(static_cast<int>(kFixed.size()))]);
    }
  }

  std::string Sgr() {
    std::string parameters = Parameter();
    for (int extra = Pick(3); extra > 0; --extra) parameters += ";" + Parameter();
    return "\x1b[" + parameters + "m";
  }

  std::string Part() {
    switch (Pick(11)) {
      case 0:
      case 1:
      case 2:
        return Sgr();
      case 3: {
        // "q" is a line in the line-drawing set. Characters beyond ASCII are left
        // out: libvterm reads the ASCII letters after one in the same write without
        // the line-drawing set, which a real terminal does not, so the two runs would
        // differ where the shortened one writes them together.
        static constexpr std::array<std::string_view, 4> kCharacters{"a", "b", " ", "q"};
        return std::string(kCharacters[Pick(4)]) + std::string(kCharacters[Pick(4)]);
      }
      case 4:
        return "\x1b[" + std::to_string(Pick(kRows) + 1) + ";" +
               std::to_string(Pick(kColumns) + 1) + "H";
      case 5: {
        static constexpr std::array<std::string_view, 4> kMoves{"\x1b[C", "\r", "\b", "\x1b[?25l"};
        return std::string(kMoves[Pick(4)]);
      }
      case 6: {
        static constexpr std::array<std::string_view, 4> kErases{"\x1b[K", "\x1b[2X", "\x1b[J",
                                                                 "\n"};
        return std::string(kErases[Pick(4)]);
      }
      case 7:
        return Pick(2) == 0 ? "\x1b(0" : "\x1b(B";
      case 8:
        return Pick(2) == 0 ? "\x1b"
                              "7"
                            : "\x1b"
                              "8";  // save and restore cursor and pen
      default:
        return "\x1b[39;49m\x1b(B\x1b[m";  // curses' end of an update
    }
  }

  std::mt19937 random_;
};

TEST(SgrCoalescerScreenTest, ShowsWhatTheOutputAsWrittenShowsAndIsNeverLonger) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    StreamMaker maker(seed);
    Emulator asWritten, shortened;
    SgrCoalescer coalescer;
    std::string log;  // what went in, for a failing case
    for (int piece = 0; piece < 8; ++piece) {
      if (piece > 0 && seed % 3 == 0 && piece % 3 == 0) {
        // Someone else writes to the terminal meanwhile, and is known to.
        const std::string outside = maker.OutsideWrite();
        asWritten.Feed(outside);
        shortened.Feed(outside);
        coalescer.Forget();
        log += "[outside]";
      }
      const std::string in = maker.Piece();
      std::string out;
      coalescer.Filter(in, out);
      asWritten.Feed(in);
      shortened.Feed(out);
      log += in + "|";
      ASSERT_LE(out.size(), in.size()) << "seed " << seed << ": " << testing::PrintToString(log);
      const std::string difference = shortened.DifferenceFrom(asWritten);
      ASSERT_EQ(difference, "") << "seed " << seed << ", after " << testing::PrintToString(log)
                                << "\nsent " << testing::PrintToString(out);
    }
  }
}

}  // namespace
}  // namespace tessary::platform
