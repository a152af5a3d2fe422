#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard_buffer.h"

namespace tessary::platform {

// Modifier keys held with a key, as a terminal reports them.
struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The keys without a character of their own that terminals send as escape sequences.
enum class ExtendedKey : std::uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Home,
  Up,
  PgUp,
  Left,
  Right,
  End,
  Down,
  PgDn,
  Ins,
  Del,
};

// The BIOS keystroke of an extended key: character 0 and the scan code the PC
// keyboard gives with these modifiers (Alt before Ctrl before Shift). Keystrokes
// that only the enhanced keyboard functions report are marked so.
Keystroke ExtendedKeystroke(ExtendedKey key, KeyModifiers modifiers = {});

// The BIOS keystroke of one ASCII byte (00h-7Fh) as a US keyboard produces it:
// the character and the scan code of its key. 7Fh is the Backspace key (08h).
Keystroke AsciiKeystroke(std::uint8_t byte);

// Alt held with the key of an ASCII byte (a terminal sends Esc, then the byte):
// character 0 and the scan code the PC gives, or nothing when the PC keyboard has
// no such keystroke.
std::optional<Keystroke> AltKeystroke(std::uint8_t byte);

}  // namespace tessary::platform
