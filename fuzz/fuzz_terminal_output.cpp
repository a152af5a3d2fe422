// The output layer's shortening of what curses writes, against a terminal emulator
// (libvterm): pieces of output built from the input (colour and attribute changes,
// characters, the line-drawing set and back, cursor moves, erasing, saving and
// restoring the cursor, curses' end of an update), at times with another program's
// output between them, which the layer is told of. Fed as written to one emulator
// and shortened to another, every cell, the cursor and the pen agree after every
// piece, and the shortened piece is never longer.
//
// Input: one byte per part (see Part); 0xFF ends a piece.

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/terminal/display/sgr_coalescer.h"
#include "sgr_colon_form.h"
#include "vterm_cell.h"

namespace {

using tessary::fuzz::Require;

constexpr int kRows = 6;
constexpr int kColumns = 16;

class Emulator {
 public:
  Emulator() : vterm_(vterm_new(kRows, kColumns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vterm_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // libvterm misreads colours in the colon form: they go in the semicolon form, as
  // the end-to-end harness gives them.
  void Feed(std::string_view bytes) {
    const std::string fed = colonForm_.Rewrite(bytes);
    vterm_input_write(vterm_, fed.data(), fed.size());
    vterm_screen_flush_damage(screen_);
  }

  bool SameAs(const Emulator& other) const {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        if (CellAt(row, column) != other.CellAt(row, column)) return false;
      }
    }
    const VTermState* mine = vterm_obtain_state(vterm_);
    const VTermState* theirs = vterm_obtain_state(other.vterm_);
    VTermPos here{}, there{};
    vterm_state_get_cursorpos(mine, &here);
    vterm_state_get_cursorpos(theirs, &there);
    return here.row == there.row && here.col == there.col &&
           tessary::e2e::PenOf(mine) == tessary::e2e::PenOf(theirs);
  }

 private:
  tessary::e2e::ScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return tessary::e2e::CellFrom(cell);
  }

  VTerm* vterm_;
  VTermScreen* screen_;
  tessary::e2e::SgrColonForm colonForm_;
};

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
      return "\x1b[3";  // unfinished, broken off by what follows
    default:
      return "\x1b[39;49m\x1b(B\x1b[m";  // curses' end of an update
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessary::fuzz::InputReader input(data, size);
  Emulator asWritten, shortened;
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
    Require(shortened.SameAs(asWritten), "the shortened output shows otherwise");
    ++pieces;
  }
  return 0;
}
