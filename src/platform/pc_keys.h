#pragma once

#include <cstdint>

#include "platform/keyboard_buffer.h"

namespace tessary::platform {

// A key as the PC keyboard reports it: the character code (0 for a key without a
// character) and the scan code.
struct PcKey {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
};

// Whether a keystroke is that key.
constexpr bool IsKey(const Keystroke& keystroke, PcKey key) {
  return keystroke.character == key.character && keystroke.scan == key.scan;
}

// Every key the viewer acts on, each named once: the terminal's decoder gives these
// keystrokes and the key readers derive their codes from them. A new key goes here.
namespace pc_keys {
inline constexpr PcKey Backspace{0x08, 0x0E};  // scan 0Eh: back, or a prompt's last character
inline constexpr PcKey Tab{0x09, 0x0F};        // scan 0Fh: a prompt completes a page name
inline constexpr PcKey Enter{0x0D, 0x1C};      // scan 1Ch: follow the link, end a prompt
inline constexpr PcKey Esc{0x1B, 0x01};        // scan 01h: leave
inline constexpr PcKey Space{' ', 0x39};       // scan 39h: the next screen of the page
inline constexpr PcKey Slash{'/', 0x35};       // scan 35h: search
inline constexpr PcKey LetterB{'b', 0x30};     // scan 30h: the screen before
inline constexpr PcKey LetterF{'f', 0x21};     // scan 21h: the next screen of the page
inline constexpr PcKey LetterG{'g', 0x22};     // scan 22h: go to a page by name
inline constexpr PcKey Question{'?', 0x35};    // scan 35h with Shift: search backwards
inline constexpr PcKey LetterN{'n', 0x31};     // scan 31h: search again
inline constexpr PcKey CapitalN{'N', 0x31};    // scan 31h with Shift: search the other way
inline constexpr PcKey LetterQ{'q', 0x10};     // scan 10h: leave at once
inline constexpr PcKey CapitalQ{'Q', 0x10};    // scan 10h with Shift: leave at once
inline constexpr PcKey F1{0, 0x3B};            // scan 3Bh: help
inline constexpr PcKey F10{0, 0x44};           // scan 44h: the command interpreter
inline constexpr PcKey Home{0, 0x47};          // scan 47h: the page's first screen
inline constexpr PcKey Up{0, 0x48};            // scan 48h
inline constexpr PcKey PgUp{0, 0x49};          // scan 49h
inline constexpr PcKey Left{0, 0x4B};          // scan 4Bh
inline constexpr PcKey Right{0, 0x4D};         // scan 4Dh
inline constexpr PcKey End{0, 0x4F};           // scan 4Fh: the page's last screen
inline constexpr PcKey Down{0, 0x50};          // scan 50h
inline constexpr PcKey PgDn{0, 0x51};          // scan 51h
// Reported by the enhanced keyboard functions only.
inline constexpr PcKey AltLeft{0, 0x9B};   // scan 9Bh: back
inline constexpr PcKey AltRight{0, 0x9D};  // scan 9Dh: forward
}  // namespace pc_keys

}  // namespace tessary::platform
