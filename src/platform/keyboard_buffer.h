#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace tessary::platform {

// One BIOS keystroke: the character code, and the scan code of the key.
struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  // Keys that only the enhanced keyboard functions report (F11, F12 and the like);
  // function 00h skips them, so the viewer never sees them.
  bool enhancedOnly = false;
  // The character typed, when the terminal sent one beyond ASCII (as UTF-8): the
  // code page's byte stands in `character` where it has one, 0 where it has none
  // (a key that only a text prompt takes). 0 for every other key.
  char32_t typed = 0;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// The BIOS keyboard buffer and the Ctrl-Break flag. The machines fill it from their
// input; the keyboard reader and the console take keystrokes out.
class KeyboardBuffer {
 public:
  // What the keyboard interrupt does with a decoded key.
  void Push(Keystroke key);
  // What Ctrl-Break does: the break flag, and the empty 0/0 entry in the buffer.
  void PushBreak();

  // Head equals tail: no keystroke waiting for function 00h.
  bool Empty() const;
  // Function 00h once a key waits: removes and returns the oldest keystroke.
  // Precondition: !Empty().
  Keystroke Take();
  // The enhanced read (function 10h) for what function 00h skips: when the oldest
  // keystroke is one that only the enhanced functions report, removes and returns
  // it. Any other keystroke stays for Take, so the order of keys is kept.
  std::optional<Keystroke> TakeEnhanced();

  // How many keystrokes have been taken out so far.
  std::uint64_t Taken() const { return taken_; }

  bool BreakPending() const { return breakPending_; }
  void ClearBreak() { breakPending_ = false; }

 private:
  void DropEnhanced();
  // Generous, so that a paste is not lost, yet bounded against a runaway input.
  static constexpr std::size_t kCapacity = 4096;
  std::deque<Keystroke> keys_;
  bool breakPending_ = false;
  std::uint64_t taken_ = 0;
};

}  // namespace tessary::platform
