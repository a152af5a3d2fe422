#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::platform {

// Shortens the attribute changes (SGR, "ESC [ ... m") in what curses writes to the
// terminal, leaving what the terminal shows as it was. Curses sends foreground and
// background at every change of colour pair, even where one of them stays, and ends
// every update by resetting the colours, then all attributes. The terminal needs the
// state only where it draws a character or erases cells: so the changes between two
// such places are gathered and sent as one sequence that takes the terminal from the
// state it is in to the state asked for, or not at all when the two are the same.
// At the end of each piece filtered the terminal is in the state curses left it in.
//
// Only sequences known to leave the attributes alone (cursor moves, erasing, the
// cursor's visibility) pass without ending the gathering; any sequence not known
// (one that may save, restore or reset attributes) passes unchanged after what was
// gathered, and the state counts as unknown until the next full reset. A repeated
// selection of the same first character set ("ESC ( B", part of curses' reset) is
// dropped.
class SgrCoalescer {
 public:
  // Appends to `out` what to send for `in`, one whole update of curses' output: a
  // sequence left unfinished at its end is passed as it stands.
  void Filter(std::string_view in, std::string& out);
  // Something else wrote to the terminal: its state is no longer known.
  void Forget();

  // A colour as its parameters were written ("31", "38;5;227", "38:2::170:85:0"): two
  // ways of writing one colour count as two colours, which costs only bytes.
  class Colour {
   public:
    static constexpr Colour Of(std::string_view text) {
      Colour colour;
      colour.Append(text);
      return colour;
    }
    // False when the text does not fit (a colour this long is not followed).
    constexpr bool Append(std::string_view text) {
      if (size_ + text.size() > text_.size()) return false;
      for (const char c : text) text_[size_++] = c;
      return true;
    }
    std::string_view View() const { return {text_.data(), size_}; }
    friend bool operator==(const Colour& a, const Colour& b) { return a.View() == b.View(); }

   private:
    std::array<char, 24> text_{};
    std::size_t size_ = 0;
  };

  // The attributes that bear on what a cell shows, as far as they are followed.
  struct Pen {
    bool known = true;  // false: the terminal may be in any state
    Colour foreground = Colour::Of("39");
    Colour background = Colour::Of("49");
    std::uint16_t attributes = 0;  // bit n: SGR attribute n (1 to 9) is on
    friend bool operator==(const Pen&, const Pen&) = default;
  };

 private:
  void Gather(std::string_view parameters, std::string_view sequence);
  // Sends what was gathered, if anything.
  void Settle(std::string& out);
  void HandleControlSequence(std::string_view sequence, std::string& out);
  void HandleEscape(std::string_view sequence, std::string& out);

  Pen pen_;  // the terminal's state, after what was sent
  // What is gathered: the state asked for, and the sequences as curses wrote them
  // for when that state cannot be worked out.
  bool gathering_ = false;
  bool opaque_ = false;            // a parameter that is not followed was gathered
  bool namesPrimaryFont_ = false;  // what is gathered names the primary font
  // A font other than the primary one may be in use (the state was not known).
  bool primaryFontUncertain_ = false;
  Pen wanted_;
  std::string gathered_;
  std::optional<char> firstCharacterSet_;  // the set designated as G0, when known
};

}  // namespace tessary::platform
