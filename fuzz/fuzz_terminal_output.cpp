// The output layer's shortening of what curses writes, against a terminal emulator
// (libvterm): pieces of output built from the input (colour and attribute changes,
// characters, the line-drawing set and back, cursor moves, erasing, saving and
// restoring the cursor, curses' end of an update), at times with another program's
// output between them, which the layer is told of. Fed as written to one emulator
// and shortened to another, every cell, the cursor and the pen agree after every
// piece, and the shortened piece is never longer.
//
// Input: one byte per part (see Part); 0xFF ends a piece.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/terminal/display/sgr_coalescer.h"
#include "vterm_emulator.h"

namespace {

using tessary::fuzz::Require;

constexpr int kRows = 6;
constexpr int kColumns = 16;

// One SGR parameter from a byte: the forms curses and others write.
std::string Parameter(std::uint8_t byte) {
  static constexpr std::string_view kFixed[] = {
      "0",  "",   "1",  "2",  "3",  "4",  "5",  "7",  "9",   "21", "22", "23", "24",
      "25", "27", "29", "31", "39", "44", "49", "93", "104", "10", "11", "53", "58;5;3"};
  constexpr std::size_t kFixedCount = std::size(kFixed);
  if (byte < kFixedCount) return std::string(kFixed[byte]);
  byte = static_cast<std::uint8_t>(byte - kFixedCount);
  const std::string entry = std::to_string(byte % 16 * 17);
  switch (byte / 16 % 4) {
    case 0:
      return "38;5;" + entry;
    case 1:
      return "48;5;" + entry;
    case 2:
      return "38;2;" + entry + ";0;" + std::to_string(byte % 3 * 85);
    default:
      return "48;2;0;" + entry + ";255";
  }
}

// The part a byte stands for; some take the next byte too.
std::string Part(std::uint8_t byte, tessary::fuzz::InputReader& input) {
  switch (byte % 12) {
    case 0:
    case 1: {
      std::string sgr = "\x1b[" + Parameter(input.Byte());
      for (int extra = byte / 12 % 3; extra > 0; --extra) sgr += ";" + Parameter(input.Byte());
      return sgr + "m";
    }
    case 2: {
      // "q" is a line in the line-drawing set. Characters beyond ASCII are left out:
      // libvterm reads ASCII after one in the same write without the line-drawing set.
      static constexpr char kCharacters[] = {'a', 'b', ' ', 'q'};
      return std::string(1, kCharacters[byte / 12 % 4]) + kCharacters[byte / 48 % 4];
    }
    case 3: {
      const std::uint8_t at = input.Byte();
      return "\x1b[" + std::to_string(at % kRows + 1) + ";" +
             std::to_string(at / kRows % kColumns + 1) + "H";
    }
    case 4: {
      static constexpr std::string_view kMoves[] = {"\x1b[C", "\r", "\b", "\x1b[?25l", "\x1b[?25h"};
      return std::string(kMoves[byte / 12 % std::size(kMoves)]);
    }
    case 5: {
      static constexpr std::string_view kErases[] = {"\x1b[K", "\x1b[2X", "\x1b[J", "\n"};
      return std::string(kErases[byte / 12 % std::size(kErases)]);
    }
    case 6:
      return byte / 12 % 2 == 0 ? "\x1b(0" : "\x1b(B";
    case 7:
      return byte / 12 % 2 == 0 ? "\x1b"
                                  "7"
                                : "\x1b"
                                  "8";  // save, restore cursor and pen
    case 8:
      // Broken off by a cancel, so that no part after it can end it as another
      // sequence (a "b" would make it a repeat).
      return "\x1b[3\x18";
    default:
      return "\x1b[39;49m\x1b(B\x1b[m";  // curses' end of an update
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessary::fuzz::InputReader input(data, size);
  tessary::e2e::VtermEmulator asWritten(kRows, kColumns), shortened(kRows, kColumns);
  tessary::platform::SgrCoalescer coalescer;
  int pieces = 0;
  while (!input.Empty() && pieces < 64) {
    std::string piece;
    for (int parts = 0; !input.Empty() && parts < 32; ++parts) {
      const std::uint8_t byte = input.Byte();
      if (byte == 0xFF) break;
      if (byte == 0xFE) {
        // Another program writes meanwhile, and the layer is told: colours, and at
        // times the line-drawing set left on.
        const std::string outside =
            "\x1b[" + Parameter(input.Byte()) + "m" + (input.Byte() % 2 == 0 ? "\x1b(0" : "") + "Z";
        asWritten.Feed(outside);
        shortened.Feed(outside);
        coalescer.Forget();
        continue;
      }
      piece += Part(byte, input);
    }
    std::string out;
    coalescer.Filter(piece, out);
    asWritten.Feed(piece);
    shortened.Feed(out);
    Require(out.size() <= piece.size(), "the shortened output is longer");
    Require(shortened.DifferenceFrom(asWritten).empty(), "the shortened output shows otherwise");
    ++pieces;
  }
  return 0;
}
